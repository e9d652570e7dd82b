// The exit status, the error reporter and the user-break poll.
#include "base/ExitStatus.h"

#include <stdarg.h>
#include <stdio.h>

#include "base/RunState.h"
#include "crypt/KeyDerivation.h"
#include "fsys/DiskFile.h"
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

}  // namespace

ExitStatusData& ExitStatus() {
  static ExitStatusData status;
  return status;
}

void ResetExitStatus() { ExitStatus() = ExitStatusData(); }

void SetCode(int32_t code) {
  ExitStatusData& s = ExitStatus();
  if (code == ExitWarning || code == ExitUserBreak) {
    if (s.code == ExitOk) s.code = code;
  } else if (code == ExitFatal) {
    if (s.code == ExitOk || s.code == ExitWarning) s.code = code;
  } else {
    s.code = code;
  }
  s.errorCount++;
}

void Fatal(int32_t code) {
  SetCode(code);
  DiskFile::closeEverything();
  FinishAfterFatalError();
  // The password and the keys made from it do not outlive the process's last step.
  secureWipe(Process().runPassword, sizeof Process().runPassword);
  WipeKeyCache();
  plat::exitProcess(code);
}

void ReportError(const char* format, ...) {
  if (Process().runState != kRunActive || format == nullptr || *format == 0) return;
  uint32_t savedError = plat::lastError();
  char line[kNameSize];
  va_list args;
  va_start(args, format);
  vsnprintf(line, sizeof line, format, args);
  va_end(args);
  WriteError("%s", line);
  plat::setLastError(savedError);
}

void ReportNoMemory() {
  // Shown even after a cancel: the process is about to end for this reason.
  WriteError("%s", LoadText(kTextNoMemory));
  Fatal(ExitNoMemory);
}

void ReportCloseError() {
  reportById(kTextCloseError, "");
  Fatal(ExitFatal);
}

void ReportReadError(const char* name) {
  reportById(kTextReadError, name);
  Fatal(ExitFatal);
}

void ReportWriteError(const char* name) {
  reportById(kTextWriteError, name);
  Fatal(ExitWriteFailed);
}

void ReportSeekError(const char* name) {
  reportById(kTextSeekError, name);
  Fatal(ExitFatal);
}

void ReportOpenError(const char* name) { reportById(kTextCannotOpen, name); }

void ReportCreateError(const char* name) { reportById(kTextCannotCreate, name); }

bool AskWriteRetry(const char* name) {
  uint32_t savedError = plat::lastError();
  char message[kNameSize];
  snprintf(message, sizeof message, LoadText(kTextWriteError), name);
  bool retry = activeUi().promptWriteRetry(message);
  plat::setLastError(savedError);
  return retry;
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
