// The exit status, the fatal end and the forwarding of failures to the reporter.
#include "base/ExitStatus.h"

#include <stdio.h>
#include <stdlib.h>

#include "base/RunState.h"
#include "base/Types.h"

namespace {

void (*cleanups[kFatalCleanupCount])() = {};
void (*exitNote)(int32_t code) = nullptr;
const FailureReporter* reporter = nullptr;

void runCleanup(FatalCleanup step) {
  if (cleanups[step] != nullptr) cleanups[step]();
}

void show(Failure failure, const char* name) {
  if (reporter != nullptr) reporter->show(failure, name);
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

void RegisterFatalCleanup(FatalCleanup step, void (*cleanup)()) { cleanups[step] = cleanup; }

void RegisterFatalExitNote(void (*note)(int32_t code)) { exitNote = note; }

void Fatal(int32_t code) {
  SetCode(code);
  runCleanup(kCleanupOutputs);
  runCleanup(kCleanupFrontEnd);
  // The password and the keys made from it do not outlive the process's last step.
  secureWipe(Process().runPassword, sizeof Process().runPassword);
  runCleanup(kCleanupKeys);
  if (exitNote != nullptr) exitNote(code);
  // The C library's own end: buffered output is written, nothing else runs.
  fflush(nullptr);
  _Exit(code);
}

void SetFailureReporter(const FailureReporter* failureReporter) { reporter = failureReporter; }

void ReportNoMemory() {
  show(kFailureNoMemory, "");
  Fatal(ExitNoMemory);
}

void ReportCloseError() {
  show(kFailureClose, "");
  Fatal(ExitFatal);
}

void ReportReadError(const char* name) {
  show(kFailureRead, name);
  Fatal(ExitFatal);
}

void ReportWriteError(const char* name) {
  show(kFailureWrite, name);
  Fatal(ExitWriteFailed);
}

void ReportSeekError(const char* name) {
  show(kFailureSeek, name);
  Fatal(ExitFatal);
}

void ReportOpenError(const char* name) { show(kFailureOpen, name); }

void ReportCreateError(const char* name) { show(kFailureCreate, name); }

bool AskWriteRetry(const char* name) {
  return reporter != nullptr && reporter->askWriteRetry(name);
}
