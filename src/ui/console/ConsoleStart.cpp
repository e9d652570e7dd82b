// The start window on a terminal. Texts are shown once, in the order the start sequence
// asks for them; Ctrl+C cancels for as long as the start step lasts.
#include "ui/console/ConsoleStart.h"

#include <string.h>

#include "base/TextCopy.h"
#include "platform/Platform.h"
#include "ui/Text.h"
#include "ui/TextOverrides.h"
#include "ui/console/ConsoleBreak.h"

namespace {

const char kTerminalHelp[] =
    "<ul><li>Press <b>Enter</b> to start extraction into the destination folder shown."
    "</li><li>To extract elsewhere, type the destination folder, then press <b>Enter</b>."
    "</li><li>If the destination folder does not exist, it will be created automatically "
    "before extraction.</li></ul>";

// The terminal shows and takes names with the system's own separator.
void nativeSeparators(const char* name, char* out) {
  copyText(out, kNameSize, name);
  for (char* p = out; *p != 0; p++)
    if (*p == '\\') *p = '/';
}

}  // namespace

void ConsoleScriptHost::setTitle(const char* title) {
  copyText(title_, sizeof title_, title);
}

void ConsoleScriptHost::setDestination(const char* folder) {
  copyText(destination_, sizeof destination_, folder);
}

bool ConsoleScriptHost::askYesNo(const char* question, const char* title) {
  if (title[0] != 0) ui_.showText(title);
  return ui_.confirm(question, "yes", "no");
}

void ConsoleStart::present(StartSteps& steps) {
  InstallBreakHandler();
  char folder[kNameSize];
  if (plat::currentDirectory(folder, sizeof folder)) host_.setDestination(folder);
  const StartNext next = steps.open(*this);
  if (next != StartNext::kStop) start(steps, next == StartNext::kAwaitUser);
  ui_.endProgress();
  RemoveBreakHandler();  // the start step is over: nothing left to cancel
}

// Waits for the user when asked to (a question instead of the dialog's Install and
// Cancel), then installs.
void ConsoleStart::start(StartSteps& steps, bool ask) {
  char destination[kNameSize];
  nativeSeparators(host_.destination(), destination);
  if (ask) {
    const bool go = folderFixed_ ? ui_.confirm("Start the installation?", "yes", "no")
                                 : ui_.promptDestination(destination);
    if (!go) {
      steps.cancel(false);
      return;
    }
  }
  steps.install(*this, destination);
}

// The title (when the script set one) comes first, as in the dialog's caption.
void ConsoleStart::showStartText(const char* text) {
  if (host_.title()[0] != 0) ui_.showText(host_.title());
  if (text != nullptr) ui_.showDocument(text);
}

// The dialogs' help speaks of their buttons; a terminal has Enter and a typed folder.
void ConsoleStart::showHelpText(const char*) {
  if (host_.title()[0] != 0) ui_.showText(host_.title());
  ui_.showDocument(kTerminalHelp);
}

bool ConsoleStart::askLicense(StartSteps& steps) {
  ConsoleScriptHost host(ui_);
  const char* license = steps.loadLicense(host);
  if (license == nullptr) return true;
  char title[kNameSize];
  ui_.showText(host.title()[0] != 0 ? host.title() : DialogText("LICENSEDLG", "License", title, sizeof title));
  ui_.showDocument(license);
  return ui_.confirm("Do you accept the license?", "accept", "decline");
}

// The text is the folder's name and the reason, on lines of their own: one error line each,
// since a name's line break is escaped in a line.
void ConsoleStart::reportInaccessibleFolder(const char* text) {
  for (const char* line = text; *line != 0;) {
    const char* end = strchr(line, '\n');
    const int length = end != nullptr ? static_cast<int>(end - line) : static_cast<int>(strlen(line));
    WriteError("%.*s", length, line);
    line = end != nullptr ? end + 1 : line + length;
  }
}

void ConsoleStart::showSummary(const char* text) {
  ui_.endProgress();
  ui_.appendMessage(true, text);
}
