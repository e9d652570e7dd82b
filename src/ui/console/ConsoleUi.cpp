// The prompts of the terminal front end and its message lines.
#include "ui/console/ConsoleUi.h"

#include "base/TextCopy.h"
#include "script/SfxSettings.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include "base/RunState.h"
#include "ui/HtmlToPlainText.h"
#include "ui/ShownText.h"
#include "ui/Text.h"
#include "ui/TextOverrides.h"
#include "ui/console/ConsoleBreak.h"
#include "ui/console/ReplaceDetails.h"

namespace {

constexpr size_t kRenameLength = 79;

struct Choice {
  const char* letter;
  const char* word;
  int result;
};

// The answer's choice, by its letter or its whole word (case ignored), or -1.
int matchChoice(const char* answer, const Choice* choices, int count) {
  while (*answer == ' ' || *answer == '\t') answer++;
  char word[16];
  size_t n = strlen(answer);
  while (n > 0 && (answer[n - 1] == ' ' || answer[n - 1] == '\t')) n--;
  if (n == 0 || n >= sizeof word) return -1;
  memcpy(word, answer, n);
  word[n] = 0;
  for (int i = 0; i < count; i++)
    if (strcasecmp(word, choices[i].letter) == 0 || strcasecmp(word, choices[i].word) == 0)
      return choices[i].result;
  return -1;
}

// Asks until an answer matches; the end of input (or a break) gives onEnd.
int askChoice(ConsoleIo& io, const char* question, const Choice* choices, int count,
              int onEnd) {
  for (;;) {
    io.printText(question);
    char answer[64];
    if (!io.readAnswer(answer, sizeof answer)) return onEnd;
    int result = matchChoice(answer, choices, count);
    if (result >= 0) return result;
  }
}

// Cuts text to at most limit bytes without splitting a UTF-8 sequence.
void cutUtf8(char* text, size_t limit) {
  if (strlen(text) <= limit) return;
  size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) end--;
  text[end] = 0;
}

// A name as the user knows it on this system (the module builds names with backslashes),
// shown on one line with its control characters escaped.
void nativeName(const char* name, char* out, size_t capacity) {
  char native[kNameSize];
  copyText(native, sizeof native, name);
  for (char* p = native; *p; ++p)
    if (*p == '\\') *p = '/';
  EscapeControls(native, out, capacity, kEscapeLine);
}

const char kReplaceDialog[] = "REPLACEFILEDLG";

}  // namespace

bool ConsoleUi::promptPassword(const char* name, char* password) {
  progress_.hide();
  char shown[kNameSize];
  nativeName(name, shown, sizeof shown);
  char label[kNameSize];
  io_.print("%s\n  %s\n", DialogText("GETPASSWORD1", "&Enter password for the encrypted file:", label, sizeof label),
            shown);
  if (io_.readSecret("Password: ", password, kPasswordSize)) return true;
  secureWipe(password, kPasswordSize);
  return false;
}

bool ConsoleUi::promptNextVolume(char* name) {
  progress_.hide();
  char shown[kNameSize];
  nativeName(name, shown, sizeof shown);
  char label[kNameSize];
  io_.print("%s\n%s\n  %s\n", LoadText(kTextNextVolume),
            DialogText("ASKNEXTVOL", "You need to have the following volume to continue extraction:", label,
                       sizeof label),
            shown);
  io_.printText("Press Enter to use it, type another name, or q to cancel: ");
  char answer[kNameSize];
  if (!io_.readAnswer(answer, sizeof answer)) return false;
  if (strcasecmp(answer, "q") == 0) return false;
  if (answer[0] != 0) copyText(name, kNameSize, answer);
  return true;
}

ReplaceChoice ConsoleUi::promptReplace(const char* name, uint64_t newSize, uint32_t newDosTime) {
  static const Choice kChoices[] = {
      {"y", "yes", kReplaceYes},       {"n", "no", kReplaceNo},
      {"a", "all", kReplaceYesAll},    {"e", "never", kReplaceNoAll},
      {"r", "rename", kReplaceRename}, {"c", "cancel", kReplaceCancel},
  };
  progress_.hide();
  char shown[kNameSize];
  nativeName(name, shown, sizeof shown);
  char exists[kNameSize], replace[kNameSize], withThis[kNameSize];
  DialogText(kReplaceDialog, "The following file already exists", exists, sizeof exists);
  DialogText(kReplaceDialog, "Would you like to replace the existing file", replace, sizeof replace);
  DialogText(kReplaceDialog, "with this one ?", withThis, sizeof withThis);
  io_.print("%s\n  %s\n", exists, shown);
  const ReplaceDetails details = DescribeReplace(name, newSize, newDosTime);
  if (details.found)
    io_.print("%s\n%s\n%s\n%s\n", replace, details.existing, withThis, details.incoming);
  else
    io_.print("%s %s\n", replace, withThis);
  return static_cast<ReplaceChoice>(
      askChoice(io_, "[Y]es, [N]o, [A]ll, N[e]ver, [R]ename, [C]ancel ? ", kChoices,
                sizeof kChoices / sizeof kChoices[0], kReplaceCancel));
}

bool ConsoleUi::promptRename(char* name) {
  char shown[kNameSize];
  nativeName(name, shown, sizeof shown);
  char label[kNameSize], to[kNameSize];
  io_.print("%s\n  %s\n%s: ", DialogText("RENAMEDLG", "Rename file", label, sizeof label), shown,
            DialogText("RENAMEDLG", "to", to, sizeof to));
  char answer[kNameSize];
  if (!io_.readAnswer(answer, sizeof answer)) return false;
  if (answer[0] == 0) return false;
  cutUtf8(answer, kRenameLength);
  copyText(name, kRenameLength + 1, answer);
  return true;
}

bool ConsoleUi::promptWriteRetry(const char* message) {
  static const Choice kChoices[] = {{"r", "retry", 1}, {"c", "cancel", 0}};
  progress_.hide();
  io_.print("%s: %s\n", LoadText(kTextError), message);
  return askChoice(io_, "[R]etry or [C]ancel ? ", kChoices, 2, 0) == 1;
}

void ConsoleUi::appendMessage(bool isError, const char* text) {
  // A silent run (level 1) shows nothing unless something goes wrong, as the start
  // dialog stays invisible then; error lines always reach the terminal.
  if (!isError && SfxSettings().silentLevel == 1) return;
  progress_.hide();
  const bool colour = isError && io_.outputIsTerminal();
  if (colour) io_.writeRaw("\033[1;31m");
  io_.printText(text);
  if (colour) io_.writeRaw("\033[0m");
  io_.writeRaw("\n");
  messagesWritten_ = true;
  progress_.restore();
}

void ConsoleUi::setProgress(int percent) { progress_.set(percent); }

void ConsoleUi::pumpOneMessage() {
  // Where the dialog's Cancel handler would run during extraction.
  if (BreakRequested() && Process().runState == kRunActive)
    Process().runState = kRunCancelled;
  progress_.restore();
}

void ConsoleUi::finishAfterFatalError() { progress_.end(); }

void ConsoleUi::showText(const char* text) {
  progress_.hide();
  io_.printText(text);
  io_.writeRaw("\n");
}

// The bold marks become the terminal's bold on and off; the text between them goes
// through printText like every other text, so the archive's text cannot send control
// sequences of its own.
void ConsoleUi::showDocument(const char* text) {
  char* marked = MarkedDisplayTextOf(text);
  if (marked == nullptr) return;  // memory is short: nothing to show
  progress_.hide();
  const bool bold = io_.outputIsTerminal();
  char* piece = marked;
  for (char* p = marked;; ++p) {
    const char c = *p;
    if (c != 0 && c != kBoldOn && c != kBoldOff) continue;
    *p = 0;
    io_.printText(piece);
    if (c == 0) break;
    if (bold) io_.writeRaw(c == kBoldOn ? "\033[1m" : "\033[0m");
    piece = p + 1;
  }
  io_.writeRaw("\n");
  free(marked);
}

bool ConsoleUi::confirm(const char* question, const char* yes, const char* no) {
  progress_.hide();
  const char yesLetter[2] = {yes[0], 0}, noLetter[2] = {no[0], 0};
  const Choice choices[] = {{yesLetter, yes, 1}, {noLetter, no, 0}};
  char prompt[128];
  snprintf(prompt, sizeof prompt, "[%c]%s or [%c]%s ? ", yes[0], yes + 1, no[0], no + 1);
  io_.printText(question);
  io_.writeRaw("\n");
  return askChoice(io_, prompt, choices, 2, 0) == 1;
}

bool ConsoleUi::promptDestination(char* folder) {
  progress_.hide();
  char label[kNameSize], shown[kNameSize];
  EscapeControls(folder, shown, sizeof shown, kEscapeLine);  // the script's Path may be anything
  io_.print("%s [%s]: ", DialogText("STARTDLG", "&Destination folder", label, sizeof label), shown);
  char answer[kNameSize];
  if (!io_.readAnswer(answer, sizeof answer)) return false;
  if (answer[0] != 0) copyText(folder, kNameSize, answer);
  return true;
}
