// The terminal front end's two streams: where answers are read and where prompts and
// message lines are written. Built on plain file descriptors so that tests can hand in
// pipes, files or a pseudo-terminal.
//
// Text that reaches the output may carry names from the archive; every C0 control
// character except line feed and tab (and DEL) is shown as "?", so a hostile name cannot
// send escape sequences to the terminal; CR LF becomes a line feed. The front end's own
// escapes go through writeRaw.
#pragma once

#include "base/Types.h"

class ConsoleIo {
 public:
  // Uses the descriptors as they are; they stay open after the object is gone.
  ConsoleIo(int inputFd, int outputFd, bool inputIsTerminal, bool outputIsTerminal);
  ~ConsoleIo();
  ConsoleIo(const ConsoleIo&) = delete;
  ConsoleIo& operator=(const ConsoleIo&) = delete;

  // Answers from standard input when it is open (a terminal, or scripted lines through a
  // pipe or a file); from the controlling terminal when standard input is closed. Output
  // goes to standard error. Terminal features follow isatty on each side.
  void openStandard();

  bool inputIsTerminal() const { return inputIsTerminal_; }
  bool outputIsTerminal() const { return outputIsTerminal_; }

  // Reads one line without its line end into line (capacity bytes, always terminated);
  // the part of a longer line that does not fit is read and dropped. False at the end of
  // input, on a read error, or when a break (Ctrl+C) interrupted the read.
  bool readLine(char* line, size_t capacity);
  // readLine for a question: a scripted answer (input not a terminal) is written after
  // the question with its line end, as a terminal would have echoed it.
  bool readAnswer(char* line, size_t capacity);
  // As readLine, with echo turned off while reading when the input is a terminal; the
  // prompt is written after echo is off, and a line end follows the answer.
  bool readSecret(const char* prompt, char* line, size_t capacity);

  // Formatted text; the result (at most 4095 bytes) has its control characters escaped
  // but its line breaks and tabs kept (kEscapeDocument): names go in escaped as lines.
  void print(const char* format, ...)
#if defined(__GNUC__)
      __attribute__((format(printf, 2, 3)))
#endif
      ;
  // Text with its control characters escaped, line breaks and tabs kept; unformatted.
  void printText(const char* text);
  // Bytes as they are: the front end's own escape sequences and carriage returns.
  void writeRaw(const char* text);

 private:
  // One byte of input: 1, or 0 at the end / on an error / after a break.
  int readByte(char* byte);
  void writeAll(const char* data, size_t size);

  int inputFd_;
  int outputFd_;
  bool inputIsTerminal_;
  bool outputIsTerminal_;
  int ownedFd_ = -1;  // the controlling terminal when it was opened here
};

