// The front end in use, and the silent stand-in used before one is installed.
#include "ui/UserInterface.h"

#include "ui/Reports.h"

namespace {

class SilentUi : public UserInterface {
 public:
  bool promptPassword(const char*, char*) override { return false; }
  bool promptNextVolume(char*) override { return false; }
  ReplaceChoice promptReplace(const char*, uint64_t, uint32_t) override { return kReplaceNone; }
  bool promptRename(char*) override { return false; }
  bool promptWriteRetry(const char*) override { return false; }
  void appendMessage(bool, const char*) override {}
  void setProgress(int) override {}
  void pumpOneMessage() override {}
  void finishAfterFatalError() override {}
};

SilentUi silentUi;
UserInterface* current = &silentUi;

}  // namespace

UserInterface& activeUi() { return *current; }

void setActiveUi(UserInterface* ui) {
  current = ui ? ui : &silentUi;
  InstallUiReports();
}
