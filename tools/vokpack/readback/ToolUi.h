// The user interface the module's reader and extractor see when vokpack lists, tests or
// extracts: error lines go to standard error, information lines to standard output when
// asked for, the password comes from the command line's source, and nothing waits for
// an answer (a missing volume or an existing file is decided by the options).
#pragma once

#include "ui/UserInterface.h"

namespace vokpack {

struct ToolUiOptions {
  bool showInfo = false;  // "Extracting x" and volume lines on standard output
  bool overwrite = false; // replace existing files instead of keeping them
};

class ToolUi final : public UserInterface {
 public:
  explicit ToolUi(const ToolUiOptions& options) : options_(options) {}

  bool promptPassword(const char* name, char* password) override;
  bool promptNextVolume(char* name) override;
  ReplaceChoice promptReplace(const char* name, uint64_t newSize, uint32_t newDosTime) override;
  bool promptRename(char*) override { return false; }
  bool promptWriteRetry(const char*) override { return false; }
  void appendMessage(bool isError, const char* text) override;
  void setProgress(int) override {}
  void pumpOneMessage() override {}
  void finishAfterFatalError() override {}

  int keptFiles() const { return kept_; }

 private:
  ToolUiOptions options_;
  int kept_ = 0;
};

}  // namespace vokpack
