// Line input with end-of-input and break handling, echo-free secrets, cleaned output.
#include "ui/console/ConsoleIo.h"

#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <termios.h>
#include <unistd.h>

#include "ui/ShownText.h"
#include "ui/console/ConsoleBreak.h"

ConsoleIo::ConsoleIo(int inputFd, int outputFd, bool inputIsTerminal, bool outputIsTerminal)
    : inputFd_(inputFd),
      outputFd_(outputFd),
      inputIsTerminal_(inputIsTerminal),
      outputIsTerminal_(outputIsTerminal) {}

ConsoleIo::~ConsoleIo() {
  if (ownedFd_ >= 0) close(ownedFd_);
}

void ConsoleIo::openStandard() {
  // Scripted answers on standard input win over the terminal: an installer run as
  // "installer < answers" from an interactive shell must not wait on the keyboard.
  if (fcntl(STDIN_FILENO, F_GETFL) != -1) {
    inputFd_ = STDIN_FILENO;
    inputIsTerminal_ = isatty(STDIN_FILENO) != 0;
  } else {
    ownedFd_ = open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
    inputFd_ = ownedFd_;
    inputIsTerminal_ = ownedFd_ >= 0;
  }
  outputFd_ = STDERR_FILENO;
  outputIsTerminal_ = isatty(STDERR_FILENO) != 0;
}

int ConsoleIo::readByte(char* byte) {
  for (;;) {
    ssize_t n = read(inputFd_, byte, 1);
    if (n == 1) return 1;
    if (n < 0 && errno == EINTR && !BreakRequested()) continue;
    return 0;
  }
}

bool ConsoleIo::readLine(char* line, size_t capacity) {
  if (capacity == 0) return false;
  line[0] = 0;
  if (BreakRequested()) return false;
  size_t length = 0;
  bool gotAny = false;
  char c;
  while (readByte(&c) == 1) {
    gotAny = true;
    if (c == '\n') break;
    if (length + 1 < capacity) line[length++] = c;
  }
  if (length > 0 && line[length - 1] == '\r') length--;
  line[length] = 0;
  if (BreakRequested()) {
    secureWipe(line, capacity);
    return false;
  }
  return gotAny;
}

bool ConsoleIo::readAnswer(char* line, size_t capacity) {
  bool ok = readLine(line, capacity);
  // A terminal echoes what was typed; scripted answers are shown so that the transcript
  // reads like a session (and the next line does not join the question).
  // An end of input or a break leaves the cursor on the question's line either way.
  if (ok && !inputIsTerminal_) printText(line);
  if (!ok || !inputIsTerminal_) writeRaw("\n");
  return ok;
}

bool ConsoleIo::readSecret(const char* prompt, char* line, size_t capacity) {
  struct termios saved;
  bool echoOff = false;
  if (inputIsTerminal_ && tcgetattr(inputFd_, &saved) == 0) {
    struct termios quiet = saved;
    quiet.c_lflag &= ~(tcflag_t)(ECHO | ECHOE | ECHOK);
    echoOff = tcsetattr(inputFd_, TCSAFLUSH, &quiet) == 0;
  }
  printText(prompt);
  bool ok = readLine(line, capacity);
  if (echoOff) tcsetattr(inputFd_, TCSANOW, &saved);
  if (echoOff || !inputIsTerminal_) writeRaw("\n");  // the line end was not echoed
  return ok;
}

void ConsoleIo::writeAll(const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = write(outputFd_, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // nowhere to show it: dropped, as a message without a window
    data += n;
    size -= static_cast<size_t>(n);
  }
}

void ConsoleIo::print(const char* format, ...) {
  char text[4096];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  char shown[4 * sizeof text];
  EscapeControls(text, shown, sizeof shown, kEscapeDocument);
  writeAll(shown, strlen(shown));
}

// Any length (a licence may be long), in pieces that keep each CR LF pair together.
void ConsoleIo::printText(const char* text) {
  char piece[4096];
  while (*text != 0) {
    size_t n = 0;
    while (text[n] != 0 && n < sizeof piece - 1) n++;
    if (text[n] != 0 && n > 1 && text[n - 1] == '\r') n--;
    memcpy(piece, text, n);
    piece[n] = 0;
    char shown[4 * sizeof piece];
    EscapeControls(piece, shown, sizeof shown, kEscapeDocument);
    writeAll(shown, strlen(shown));
    text += n;
  }
}

void ConsoleIo::writeRaw(const char* text) { writeAll(text, strlen(text)); }
