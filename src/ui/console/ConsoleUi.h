// The terminal's answers to the logic's questions and its message window: prompts read
// a line each (end of input or Ctrl+C is the dialog's Cancel), information lines are
// plain, error lines bold red on a terminal, and a progress bar is kept on the last line.
#pragma once

#include "ui/UserInterface.h"
#include "ui/console/ConsoleIo.h"
#include "ui/console/ProgressLine.h"

class ConsoleUi : public UserInterface {
 public:
  explicit ConsoleUi(ConsoleIo& io) : io_(io), progress_(io) {}

  bool promptPassword(const char* name, char* password) override;
  bool promptNextVolume(char* name) override;
  ReplaceChoice promptReplace(const char* name, uint64_t newSize, uint32_t newDosTime) override;
  bool promptRename(char* name) override;
  bool promptWriteRetry(const char* message) override;
  void appendMessage(bool isError, const char* text) override;
  void setProgress(int percent) override;
  // No event loop: a pending Ctrl+C becomes the Cancel request, and the progress bar
  // comes back after a prompt.
  void pumpOneMessage() override;
  // The messages are on the terminal already; only the progress line is closed.
  void finishAfterFatalError() override;

  // Shows text (the start text) with the progress bar out of the way.
  void showText(const char* text);
  // Shows a text that may be HTML or plain text as readable plain text; headings and
  // bold words are bold where the output is a terminal.
  void showDocument(const char* text);
  // A two-way question answered by the first letter or the whole word of yes or no; the
  // end of input (or a break) answers no.
  bool confirm(const char* question, const char* yes, const char* no);
  // Asks for the destination folder; an empty answer keeps folder. False on Cancel.
  bool promptDestination(char* folder);
  // Closes the progress line so that later output starts on a fresh line.
  void endProgress() { progress_.end(); }
  // A message line was written (the start text then stays away, as in the dialog).
  bool messagesWritten() const { return messagesWritten_; }

 private:
  ConsoleIo& io_;
  ProgressLine progress_;
  bool messagesWritten_ = false;
};
