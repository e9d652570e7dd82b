// The exit status of the run: the code the process ends with and its precedence rule, the
// fatal end with the clean-ups registered for it, and the failures the layers below the
// user interface report without knowing how the user sees them.
#pragma once

#include <stdint.h>

enum ExitCode : int32_t {
  ExitOk = 0,
  ExitWarning = 1,
  ExitFatal = 2,
  ExitBadData = 3,
  ExitWriteFailed = 5,
  ExitOpenFailed = 6,
  ExitNoMemory = 8,
  ExitCreateFailed = 9,
  ExitUserBreak = 255,
};

struct ExitStatusData {
  int32_t code = 0;
  int32_t errorCount = 0;  // every SetCode call counts, whatever its effect
};

ExitStatusData& ExitStatus();
void ResetExitStatus();

// Records a code: 1 and 255 only over 0; 2 over 0 and 1; any other code always wins.
void SetCode(int32_t code);

// Records the code, runs the registered clean-ups in the order below (wiping the run
// password before the keys) and ends the process with this code (not the stored one).
[[noreturn]] void Fatal(int32_t code);

// What a fatal end must not leave behind. The owners live in higher layers, so they
// register their clean-up once they hold something to clean; one function per step, a
// later registration replaces an earlier one.
enum FatalCleanup {
  kCleanupOutputs,   // close every open file, delete the unfinished outputs
  kCleanupFrontEnd,  // let the user read the messages
  kCleanupKeys,      // wipe the keys derived from passwords
  kFatalCleanupCount,
};
void RegisterFatalCleanup(FatalCleanup step, void (*cleanup)());
// Told the code last, after the clean-ups, right before a fatal end (the message log's
// closing line); a later registration replaces an earlier one.
void RegisterFatalExitNote(void (*note)(int32_t code));

// Failures of the file and memory layers. The user interface installs the reporter that
// shows them (ui/Reports.cpp); without one they are not shown but end the run the same.
enum Failure {
  kFailureNoMemory,
  kFailureOpen,
  kFailureCreate,
  kFailureRead,
  kFailureWrite,
  kFailureSeek,
  kFailureClose,
};
struct FailureReporter {
  void (*show)(Failure failure, const char* name);
  // Retry/Cancel after a failed write; true for Retry.
  bool (*askWriteRetry)(const char* name);
};
void SetFailureReporter(const FailureReporter* reporter);

[[noreturn]] void ReportNoMemory();
[[noreturn]] void ReportCloseError();
[[noreturn]] void ReportReadError(const char* name);
[[noreturn]] void ReportWriteError(const char* name);
[[noreturn]] void ReportSeekError(const char* name);
void ReportOpenError(const char* name);
void ReportCreateError(const char* name);

// Retry/Cancel after a failed write; true for Retry. The last-error value survives it.
bool AskWriteRetry(const char* name);
