// An unattended run: the start sequence's steps without a window, the prompts answered
// as nobody can: no password, no other volume, existing files kept, no retry.
#include "ui/win32/UnattendedRun.h"

#include <windows.h>

#include "base/RunState.h"
#include "base/TextCopy.h"
#include "base/Types.h"
#include "script/ScriptActions.h"
#include "script/ScriptHost.h"
#include "script/SfxSettings.h"
#include "ui/MessageLog.h"
#include "ui/Text.h"

namespace {

// A text made for a message box, on one line of the log.
void logAsOneLine(const char* text) {
  char line[kNameSize];
  copyText(line, sizeof line, text);
  for (char* p = line; *p; ++p)
    if (*p == '\n' || *p == '\r') *p = ' ';
  LogMessageLine(line);
}

class SilentHost final : public ScriptHost {
 public:
  void setTitle(const char*) override {}
  void setDestination(const char* folder) override { copyText(destination_, sizeof destination_, folder); }
  void addDestinationChoice(const char*) override {}
  // Only the start question asks, and /s leaves it out.
  bool askYesNo(const char*, const char*) override { return true; }
  void endDialog(int) override {}

  char* destination() { return destination_; }

 private:
  char destination_[kNameSize] = {};
};

class Unattended final : public UserInterface, public StartPresenter {
 public:
  bool promptPassword(const char* name, char*) override {
    WriteError(LoadText(kTextUnattendedNoPassword), name);
    return false;
  }
  bool promptNextVolume(char* name) override {
    WriteError(LoadText(kTextUnattendedNoVolume), name);
    return false;
  }
  ReplaceChoice promptReplace(const char* name, uint64_t, uint32_t) override {
    WriteInfo(LoadText(kTextUnattendedKept), name);
    return kReplaceNo;
  }
  bool promptRename(char*) override { return false; }
  bool promptWriteRetry(const char*) override { return false; }
  // The log has every line already (ui/Text.cpp writes it before the front end).
  void appendMessage(bool, const char*) override {}
  void setProgress(int) override {}
  void pumpOneMessage() override {}
  void finishAfterFatalError() override {
    if (SfxSettings().tempMode) RemoveTempFolder();
  }

  // The start window's steps, in the order the dialog would take them, without it.
  void present(StartSteps& steps) override;
  ScriptHost& startHost() override { return host_; }
  bool messagesShown() override { return false; }
  void showStartText(const char*) override {}
  bool askLicense(StartSteps&) override { return true; }
  void lockDestination(bool, bool) override {}
  void beginInstall() override {}
  void endInstall() override {}
  void reportInaccessibleFolder(const char* text) override {
    logAsOneLine(text);
    Process().errorMessageCount++;
  }
  void showSummary(const char* text) override { logAsOneLine(text); }
  void close() override {}

 private:
  SilentHost host_;
};

Unattended& theUnattended() {
  static Unattended unattended;
  return unattended;
}

// As the dialog does: the current folder unless the script or the command line chose
// another; a silent run installs as soon as the start steps allow.
void Unattended::present(StartSteps& steps) {
  GetCurrentDirectoryA(kNameSize, host_.destination());
  const StartNext next = steps.open(*this);
  if (next != StartNext::kInstallAtOnce && next != StartNext::kInstallOnceShown) return;
  char destination[kNameSize];
  copyText(destination, sizeof destination, host_.destination());
  steps.install(*this, destination);
}

}  // namespace

bool UnattendedRun() { return SfxSettings().silentFromCommandLine && MessageLogOpen(); }

UserInterface& UnattendedUi() { return theUnattended(); }

StartPresenter& UnattendedPresenter() { return theUnattended(); }
