// The start step on a terminal, in the order of the start dialog: comment pass, start
// text, destination question, install, and the summary when errors were reported.
#include "ui/console/ConsoleFrontEnd.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "platform/Platform.h"
#include "run/Entry.h"
#include "run/ExitStatus.h"
#include "run/RunState.h"
#include "script/SfxSettings.h"
#include "ui/CommentText.h"
#include "ui/Text.h"
#include "ui/console/ConsoleBreak.h"

namespace {

// The destination proposed before the user answers: the script's Path when it set one,
// else the current directory.
void defaultDestination(char* folder) {
  const char* fromScript = SfxSettings().scriptDestination;
  if (fromScript[0] != 0)
    snprintf(folder, kNameSize, "%s", fromScript);
  else if (!plat::currentDirectory(folder, kNameSize))
    strcpy(folder, ".");
}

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
  // Installer script, once it is in: PhasePrescan, then PhaseDialog (which may set
  // dialogText, the destination and silentLevel) run here.
  if (SfxSettings().silentLevel == 0) showStartText();
  // Installer script: the licence question unless silentLevel is 1 (declining sets
  // kRunCancelled), then PhaseTempFolder run here.
  if (Process().runState != kRunActive) return;

  char destination[kNameSize];
  defaultDestination(destination);
  if (SfxSettings().silentLevel == 0 && !ui_.promptDestination(destination)) {
    Process().runState = kRunClosing;  // what the dialog's Cancel does before Install
    return;
  }
  install(destination);
}

void ConsoleFrontEnd::showStartText() {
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

void ConsoleFrontEnd::install(const char* destination) {
  if (!RunInstall(destination, nullptr)) {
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

FrontEnd& CreateFrontEnd() {
  static ConsoleFrontEnd frontEnd;
  return frontEnd;
}
