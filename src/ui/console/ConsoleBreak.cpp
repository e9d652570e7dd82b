// Ctrl+C as the Cancel button: a signal handler that only raises a flag.
#include "ui/console/ConsoleBreak.h"

#include <signal.h>
#include <string.h>

namespace {

volatile sig_atomic_t breakFlag = 0;

void onInterrupt(int) { breakFlag = 1; }

}  // namespace

void InstallBreakHandler() {
  struct sigaction action;
  memset(&action, 0, sizeof action);
  action.sa_handler = onInterrupt;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a prompt blocked in read() must wake up and see the break.
  action.sa_flags = SA_RESETHAND;
  sigaction(SIGINT, &action, nullptr);
}

void RemoveBreakHandler() {
  signal(SIGINT, SIG_DFL);
  breakFlag = 0;
}

bool BreakRequested() { return breakFlag != 0; }

void RequestBreak() { breakFlag = 1; }
