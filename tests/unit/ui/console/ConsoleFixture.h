// A console front end on injected descriptors: answers scripted through a pipe, output
// captured from a temporary file or from a pseudo-terminal's master side.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <stdio.h>
#include <termios.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "ui/console/ConsoleIo.h"
#include "ui/console/ConsoleUi.h"

// Writes input into a pipe and closes it, so reading ends with the end of input.
inline int ScriptedInput(const std::string& input) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  if (!input.empty() && write(fds[1], input.data(), input.size()) < 0) return -1;
  close(fds[1]);
  return fds[0];
}

// A pseudo-terminal with output post-processing off, so "\n" arrives as written.
struct Pty {
  int master = -1;
  int slave = -1;
  Pty() {
    openpty(&master, &slave, nullptr, nullptr, nullptr);
    termios t;
    tcgetattr(slave, &t);
    t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    tcsetattr(slave, TCSANOW, &t);
  }
  ~Pty() {
    close(slave);
    close(master);
  }
  // Everything written to the terminal so far (waits briefly for late bytes).
  std::string drain(int waitMs = 50) {
    std::string out;
    pollfd p{master, POLLIN, 0};
    while (poll(&p, 1, waitMs) > 0 && (p.revents & POLLIN)) {
      char buf[4096];
      ssize_t n = read(master, buf, sizeof buf);
      if (n <= 0) break;
      out.append(buf, static_cast<size_t>(n));
    }
    return out;
  }
};

// Scripted answers, output to a file (not a terminal) or to a pseudo-terminal.
class ConsoleFixture {
 public:
  explicit ConsoleFixture(const std::string& input, bool terminalOutput = false)
      : inputFd_(ScriptedInput(input)) {
    if (terminalOutput) {
      pty_.reset(new Pty);
      outputFd_ = pty_->slave;
    } else {
      file_ = tmpfile();
      outputFd_ = fileno(file_);
    }
    io_.reset(new ConsoleIo(inputFd_, outputFd_, false, terminalOutput));
    ui_.reset(new ConsoleUi(*io_));
  }
  ~ConsoleFixture() {
    ui_.reset();
    io_.reset();
    close(inputFd_);
    if (file_) fclose(file_);
  }

  ConsoleUi& ui() { return *ui_; }
  ConsoleIo& io() { return *io_; }

  // The output written since the last call.
  std::string output() {
    if (pty_) return pty_->drain();
    std::string all;
    lseek(outputFd_, 0, SEEK_SET);
    char buf[4096];
    ssize_t n;
    while ((n = read(outputFd_, buf, sizeof buf)) > 0) all.append(buf, static_cast<size_t>(n));
    std::string fresh = all.substr(consumed_);
    consumed_ = all.size();
    return fresh;
  }

 private:
  int inputFd_;
  int outputFd_ = -1;
  FILE* file_ = nullptr;
  size_t consumed_ = 0;
  std::unique_ptr<Pty> pty_;
  std::unique_ptr<ConsoleIo> io_;
  std::unique_ptr<ConsoleUi> ui_;
};

inline size_t CountOf(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    count++;
  return count;
}
