// The steps of a run between the entry's set-up and its clean-up. Every decision about
// what comes next is taken here; the presenter only shows and asks.
#include "run/StartSequence.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "base/ExitStatus.h"
#include "base/RunState.h"
#include "run/Entry.h"
#include "script/ScriptHost.h"
#include "script/ScriptRunner.h"
#include "script/SfxSettings.h"
#include "ui/Text.h"

namespace {

// The built-in help text: each of its texts preceded by a blank.
void buildHelpText(char* out, size_t capacity) {
  size_t used = 0;
  out[0] = 0;
  for (int id = kTextHelpFirst; id <= kTextHelpLast; id++) {
    const char* part = LoadText(static_cast<TextId>(id));
    const size_t n = strlen(part);
    if (used + 1 + n + 1 > capacity) break;
    out[used++] = ' ';
    memcpy(out + used, part, n + 1);
    used += n;
  }
}

// The script's own text takes the help text's place. A message already shown (a damaged
// header met while the comment was read) keeps both away: the start text would replace
// it, and later lines would be glued onto the text.
void showStartText(StartPresenter& presenter) {
  SfxSettingsData& settings = SfxSettings();
  if (settings.silentLevel == 0) {
    char help[(kTextHelpLast - kTextHelpFirst + 1) * 256 + 1];
    if (presenter.messagesShown()) {
      presenter.showStartText(nullptr);
    } else if (settings.dialogText != nullptr) {
      presenter.showStartText(settings.dialogText);
    } else {
      buildHelpText(help, sizeof help);
      presenter.showHelpText(help);
    }
  }
  free(settings.dialogText);
  settings.dialogText = nullptr;
}

TextId summaryTextId(int32_t code) {
  if (code == ExitCreateFailed) return kTextCannotCreateSummary;
  if (code == ExitBadData) return kTextCorruptSummary;
  return kTextErrorsSummary;
}

}  // namespace

StartNext StartSequence::open(StartPresenter& presenter) {
  ArchiveComment& comment = Comment();
  ReadArchiveComment(Process().moduleFileName, &comment.text, &comment.length);
  // Without a comment there is no script: no phase runs and no licence is asked for.
  const bool hasScript = comment.length > 0;
  ScriptHost& host = presenter.startHost();
  if (hasScript) {
    RunScript(&host, comment.text, PhasePrescan);
    RunScript(&host, comment.text, PhaseDialog);
  }
  showStartText(presenter);
  const SfxSettingsData& settings = SfxSettings();
  if (hasScript) {
    if (settings.silentLevel != 1 && !acceptLicense(presenter)) {
      Process().runState = kRunCancelled;
      host.endDialog(1);
      return StartNext::kStop;
    }
    RunScript(&host, comment.text, PhaseTempFolder);  // its start question may end the run
  }
  // The command line's folder wins over the script's Path and a remembered folder.
  if (const char* chosen = CommandLineDestination()) host.setDestination(chosen);
  // In temporary mode the folder is not the user's to choose.
  presenter.lockDestination(settings.silentLevel == 2 || settings.tempMode, settings.tempMode);
  if (Process().runState != kRunActive) return StartNext::kStop;
  if (settings.silentLevel == 0) return StartNext::kAwaitUser;
  return settings.silentLevel == 1 ? StartNext::kInstallAtOnce : StartNext::kInstallOnceShown;
}

bool StartSequence::acceptLicense(StartPresenter& presenter) {
  const bool accepted = presenter.askLicense(*this);
  char*& license = SfxSettings().licenseText;
  free(license);
  license = nullptr;
  return accepted;
}

const char* StartSequence::loadLicense(ScriptHost& licenseDialog) {
  RunScript(&licenseDialog, Comment().text, PhaseLicense);
  return SfxSettings().licenseText;
}

// The controls are locked only once the folder is entered: a folder that cannot be used
// ends the window with the controls as the silent level and the script left them.
void StartSequence::install(StartPresenter& presenter, const char* destination) {
  const InstallFolder folder = EnterInstallFolder(destination);
  if (folder != InstallFolder::kInstalled) {
    char text[kNameSize + 300];
    snprintf(text, sizeof text, "\"%s\"\n%s", destination,
             LoadText(folder == InstallFolder::kNotWritable ? kTextFolderNotWritable : kTextFolderNotAccessible));
    presenter.reportInaccessibleFolder(text);
    return;
  }
  presenter.beginInstall();
  RunInstall(&presenter.startHost());
  presenter.endInstall();
  finish(presenter);
}

void StartSequence::finish(StartPresenter& presenter) {
  if (Process().errorMessageCount <= 0) {
    presenter.close();
    return;
  }
  presenter.showSummary(LoadText(summaryTextId(ExitStatus().code)));
}

bool StartSequence::cancel(bool installing) {
  ProcessState& process = Process();
  if (installing) process.runState = kRunCancelled;  // the next poll makes it a user break
  if (installing && process.errorMessageCount != 0) return false;
  process.runState = kRunClosing;
  return true;
}

bool StartSequence::hasComment() { return Comment().length > 0; }

void StartSequence::runSetupPhase() {
  const ProcessState& process = Process();
  if (process.runState == kRunActive && process.errorMessageCount == 0)
    RunScript(nullptr, Comment().text, PhaseSetup);
}

int32_t StartSequence::exitCode() {
  if (ExitStatus().code == ExitOk && Process().runState != kRunActive) SetCode(ExitUserBreak);
  return ExitStatus().code;
}
