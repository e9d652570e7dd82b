// The error reporter, the failure texts of the lower layers and the user-break poll.
#include "ui/Reports.h"

#include <stdarg.h>
#include <stdio.h>

#include "base/ExitStatus.h"
#include "base/RunState.h"
#include "platform/Platform.h"
#include "ui/Prompts.h"
#include "ui/Text.h"
#include "ui/UserInterface.h"

namespace {

bool pollStarted = false;
uint32_t pollStartTick = 0;

// Errors are shown unless the run was cancelled; the last-error value survives.
void reportById(TextId textId, const char* name) {
  uint32_t savedError = plat::lastError();
  ReportError(LoadText(textId), name);
  plat::setLastError(savedError);
}

void showFailure(Failure failure, const char* name) {
  switch (failure) {
    case kFailureNoMemory:
      // Shown even after a cancel: the process is about to end for this reason.
      WriteError("%s", LoadText(kTextNoMemory));
      return;
    case kFailureOpen: reportById(kTextCannotOpen, name); return;
    case kFailureCreate: reportById(kTextCannotCreate, name); return;
    case kFailureRead: reportById(kTextReadError, name); return;
    case kFailureWrite: reportById(kTextWriteError, name); return;
    case kFailureSeek: reportById(kTextSeekError, name); return;
    case kFailureClose: reportById(kTextCloseError, name); return;
  }
}

bool askRetryAfterFailedWrite(const char* name) {
  uint32_t savedError = plat::lastError();
  char message[kNameSize];
  snprintf(message, sizeof message, LoadText(kTextWriteError), name);
  bool retry = activeUi().promptWriteRetry(message);
  plat::setLastError(savedError);
  return retry;
}

const FailureReporter uiFailureReporter = {showFailure, askRetryAfterFailedWrite};

}  // namespace

void ReportError(const char* format, ...) {
  if (Process().runState != kRunActive || format == nullptr || *format == 0) return;
  uint32_t savedError = plat::lastError();
  va_list args;
  va_start(args, format);
  WriteErrorV(format, args);
  va_end(args);
  plat::setLastError(savedError);
}

void InstallUiReports() {
  SetFailureReporter(&uiFailureReporter);
  RegisterFatalCleanup(kCleanupFrontEnd, FinishAfterFatalError);
}

void PollUserBreak() {
  uint32_t now = plat::tickCount();
  if (!pollStarted) {
    pollStarted = true;
    pollStartTick = now;
    return;
  }
  if (now - pollStartTick <= 100) return;
  if (Process().runState != kRunActive) {
    SetCode(ExitUserBreak);
    Fatal(ExitUserBreak);
  }
  PumpOneMessage();
}

void ResetPollUserBreak() { pollStarted = false; }
