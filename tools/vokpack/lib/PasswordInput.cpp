// Password sources of the command line. The terminal question turns echo off for the
// time of the answer and puts it back even when the user interrupts with Ctrl+C. The
// command-line tool is built for POSIX systems only; elsewhere (the writer library in
// the Windows test build) the question is not available.
#include "PasswordInput.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>

#include <fstream>

#include "base/Types.h"

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>
#endif

namespace vokpack {

void wipeString(std::string& text) {
  if (!text.empty()) secureWipe(&text[0], text.size());
  text.clear();
}

#ifdef _WIN32

WriterError askPassword(std::string&) {
  return WriterError::usage("no terminal question on this system: use --password-file or --password-env");
}

#else

namespace {

int terminalFd = -1;
struct termios savedMode;

void restoreAndReraise(int signal) {
  tcsetattr(terminalFd, TCSAFLUSH, &savedMode);
  ::signal(signal, SIG_DFL);
  raise(signal);
}

void say(int fd, const char* text) {
  for (size_t done = 0, size = strlen(text); done < size;) {
    const ssize_t n = write(fd, text + done, size - done);
    if (n <= 0) return;
    done += size_t(n);
  }
}

// One line from the terminal with echo off; false at end of input or on an error.
bool readHidden(int fd, const char* prompt, std::string& line) {
  say(fd, prompt);
  struct termios quiet = savedMode;
  quiet.c_lflag &= ~tcflag_t(ECHO);
  quiet.c_lflag |= ECHONL;
  struct sigaction handler {}, oldInt {}, oldTerm {};
  handler.sa_handler = restoreAndReraise;
  sigaction(SIGINT, &handler, &oldInt);
  sigaction(SIGTERM, &handler, &oldTerm);
  tcsetattr(fd, TCSAFLUSH, &quiet);
  line.clear();
  char c;
  bool ok = false;
  for (;;) {
    const ssize_t n = read(fd, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    if (c == '\n' || c == '\r') {
      ok = true;
      break;
    }
    line += c;
  }
  tcsetattr(fd, TCSAFLUSH, &savedMode);
  sigaction(SIGINT, &oldInt, nullptr);
  sigaction(SIGTERM, &oldTerm, nullptr);
  c = 0;
  return ok;
}

}  // namespace

WriterError askPassword(std::string& password) {
  const int fd = open("/dev/tty", O_RDWR | O_CLOEXEC);
  if (fd < 0 || tcgetattr(fd, &savedMode) != 0) {
    if (fd >= 0) close(fd);
    return WriterError::usage("no terminal to ask for the password on: use --password-file or --password-env");
  }
  terminalFd = fd;
  std::string again;
  const bool answered = readHidden(fd, "Password: ", password) && readHidden(fd, "Repeat password: ", again);
  const bool same = answered && password == again;
  wipeString(again);
  close(fd);
  terminalFd = -1;
  if (!answered) return WriterError::usage("no password was entered");
  if (!same) {
    wipeString(password);
    return WriterError::usage("the two passwords differ");
  }
  return {};
}

#endif

WriterError passwordFromFile(const std::string& path, std::string& password) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return WriterError::io("cannot open " + path + ": " + strerror(errno));
  std::getline(in, password);
  if (in.bad()) return WriterError::io("cannot read " + path);
  if (!password.empty() && password.back() == '\r') password.pop_back();
  return {};
}

WriterError passwordFromEnvironment(const std::string& name, std::string& password) {
  const char* value = getenv(name.c_str());
  if (value == nullptr) return WriterError::usage("the environment variable " + name + " is not set");
  password = value;
  return {};
}

}  // namespace vokpack
