// FuzzWorkspace: what the file-based targets share. A private scratch folder made once per
// process under the system's temporary folder (removed at exit), files written into it
// from fuzz bytes, an output folder emptied between inputs, and a front end that answers
// every prompt without a person: the password "fuzz", "replace all", a next volume only
// when its file exists. Also resets the process-wide run state between inputs.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>

#include "ui/UserInterface.h"

// The password the seed archives are encrypted with.
constexpr const char* kFuzzPassword = "fuzz";

class FuzzUi : public UserInterface {
 public:
  bool promptPassword(const char* name, char* password) override;
  bool promptNextVolume(char* name) override;
  ReplaceChoice promptReplace(const char*, uint64_t, uint32_t) override { return kReplaceYesAll; }
  bool promptRename(char*) override { return false; }
  bool promptWriteRetry(const char*) override { return false; }
  void appendMessage(bool isError, const char* text) override;
  void setProgress(int) override {}
  void pumpOneMessage() override {}
  // Every fatal error an archive can cause is a finding: the run stops here, loudly.
  void finishAfterFatalError() override;

  int volumePrompts = 0;
  char lastMessage[256] = {};
};

class FuzzWorkspace {
 public:
  // The one workspace of the process.
  static FuzzWorkspace& get();

  // A name inside the scratch folder, joined with the system's separator.
  std::string name(const char* leaf) const;
  void writeFile(const char* leaf, const uint8_t* data, size_t size) const;
  // Removes and re-creates the output folder and makes it current.
  bool enterEmptyOutput();
  // Leaves the output folder for the folder the process started in (the fuzzer reads
  // its corpus by names relative to it).
  void leaveOutput();
  // Run state, exit status, password and the front end's counters as at a fresh start.
  void resetRun();

  FuzzUi ui;

 private:
  FuzzWorkspace();
  ~FuzzWorkspace();

  std::string root_;
  std::string start_;
};
