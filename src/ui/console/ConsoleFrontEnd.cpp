// The start step on a terminal, in the order of the start dialog: comment pass, script
// phases, start text, licence, start question, destination question, install, and the
// summary when errors were reported.
#include "ui/console/ConsoleFrontEnd.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "platform/Platform.h"
#include "run/Entry.h"
#include "run/ExitStatus.h"
#include "run/RunState.h"
#include "script/ScriptActions.h"
#include "script/ScriptHost.h"
#include "script/ScriptRunner.h"
#include "script/SfxSettings.h"
#include "ui/CommentText.h"
#include "ui/Text.h"
#include "ui/console/ConsoleBreak.h"

namespace {

// The terminal shows and takes names with the system's own separator.
void nativeSeparators(const char* name, char* out) {
  snprintf(out, kNameSize, "%s", name);
  for (char* p = out; *p != 0; p++)
    if (*p == '\\') *p = '/';
}

// The script's view of the terminal: the title and destination are kept for the start
// step, the start question is asked on the terminal.
class ConsoleScriptHost final : public ScriptHost {
 public:
  explicit ConsoleScriptHost(ConsoleUi& ui) : ui_(ui) {}

  void setTitle(const char* title) override { snprintf(title_, sizeof title_, "%s", title); }
  void setDestination(const char* folder) override {
    snprintf(destination_, sizeof destination_, "%s", folder);
  }
  void addDestinationChoice(const char*) override {}
  bool askYesNo(const char* question, const char* title) override {
    if (title[0] != 0) ui_.showText(title);
    return ui_.confirm(question, "yes", "no");
  }
  void endDialog(int) override { ended_ = true; }

  const char* title() const { return title_; }
  const char* destination() const { return destination_; }
  bool ended() const { return ended_; }

 private:
  ConsoleUi& ui_;
  char title_[kScriptBufferSize] = {};
  char destination_[kNameSize] = {};
  bool ended_ = false;
};

// The built-in help text: each of the texts 150 to 155 preceded by a blank.
void buildHelpText(char* out, size_t capacity) {
  size_t used = 0;
  out[0] = 0;
  for (int id = kTextHelpFirst; id <= kTextHelpLast; id++) {
    const char* part = LoadText(id);
    size_t n = strlen(part);
    if (used + 1 + n + 1 > capacity) break;
    out[used++] = ' ';
    memcpy(out + used, part, n + 1);
    used += n;
  }
}

}  // namespace

void ConsoleFrontEnd::initialize() {
  io_.openStandard();
  setActiveUi(this);
}

void ConsoleFrontEnd::shutdown() { ui_.endProgress(); }

void ConsoleFrontEnd::runStartDialog() {
  InstallBreakHandler();
  runStart();
  ui_.endProgress();
  RemoveBreakHandler();  // the dialog is gone: nothing left to cancel
}

void ConsoleFrontEnd::runStart() {
  ArchiveComment& comment = Comment();
  ReadArchiveComment(Process().moduleFileName, &comment.text, &comment.length);
  const char* script = comment.text;
  ConsoleScriptHost host(ui_);
  char folder[kNameSize];
  if (plat::currentDirectory(folder, sizeof folder)) host.setDestination(folder);

  RunScript(&host, script, PhasePrescan);
  RunScript(&host, script, PhaseDialog);
  SfxSettingsData& settings = SfxSettings();
  if (settings.silentLevel == 0) showStartText(host.title());
  free(settings.dialogText);
  settings.dialogText = nullptr;
  if (script != nullptr && settings.silentLevel != 1 && !acceptLicense()) {
    Process().runState = kRunCancelled;
    return;
  }
  RunScript(&host, script, PhaseTempFolder);
  if (host.ended() || Process().runState != kRunActive) return;

  char destination[kNameSize];
  nativeSeparators(host.destination(), destination);
  // Level 0 waits for the user; the other levels start the installation by themselves,
  // and in temporary mode the folder is not the user's to choose.
  if (settings.silentLevel == 0) {
    const bool go = settings.tempMode ? ui_.confirm("Start the installation?", "yes", "no")
                                      : ui_.promptDestination(destination);
    if (!go) {
      Process().runState = kRunClosing;  // what the dialog's Cancel does before Install
      return;
    }
  }
  install(destination, &host);
}

// The licence the script asks to accept; true when there is none or it was accepted.
bool ConsoleFrontEnd::acceptLicense() {
  ConsoleScriptHost host(ui_);
  RunScript(&host, Comment().text, PhaseLicense);
  char*& license = SfxSettings().licenseText;
  if (license == nullptr) return true;
  char* shown = DisplayTextOf(license);
  free(license);
  license = nullptr;
  ui_.showText(host.title()[0] != 0 ? host.title() : "License");
  if (shown != nullptr) ui_.showText(shown);
  free(shown);
  return ui_.confirm("Do you accept the license?", "accept", "decline");
}

void ConsoleFrontEnd::showStartText(const char* title) {
  if (title[0] != 0) ui_.showText(title);
  // The script's own text takes the help text's place; a message already written
  // (an unreadable archive) keeps the help text away, as in the dialog.
  char* shown = nullptr;
  if (SfxSettings().dialogText != nullptr) {
    shown = DisplayTextOf(SfxSettings().dialogText);
  } else if (!ui_.messagesWritten()) {
    char help[(kTextHelpLast - kTextHelpFirst + 1) * 256 + 1];
    buildHelpText(help, sizeof help);
    shown = HtmlToPlainText(help);
  }
  if (shown == nullptr) return;
  ui_.showText(shown);
  free(shown);
}

void ConsoleFrontEnd::install(const char* destination, ScriptHost* host) {
  if (!RunInstall(destination, host)) {
    WriteError("\"%s\"\n%s", destination, LoadText(kTextFolderNotAccessible));
    return;
  }
  if (Process().errorMessageCount > 0) showSummary();
}

void ConsoleFrontEnd::showSummary() {
  int id = kTextErrorsSummary;
  if (ExitStatus().code == ExitCreateFailed)
    id = kTextCannotCreateSummary;
  else if (ExitStatus().code == ExitBadData)
    id = kTextCorruptSummary;
  ui_.endProgress();
  ui_.appendMessage(true, LoadText(id));
}

void ConsoleFrontEnd::finishAfterFatalError() {
  ui_.finishAfterFatalError();
  if (SfxSettings().tempMode) RemoveTempFolder();
}

FrontEnd& CreateFrontEnd() {
  static ConsoleFrontEnd frontEnd;
  return frontEnd;
}
