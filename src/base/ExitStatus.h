// The exit status of the run: the code the process ends with, its precedence rule, the
// error reporter every part uses, the ready-made file and memory reports, and the
// periodic poll that turns a cancel request into a user break.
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

// Records the code, closes every open file (deleting unfinished outputs), lets the user
// read the messages and ends the process with this code (not the stored one).
[[noreturn]] void Fatal(int32_t code);

// One error line in the message window, unless the run was cancelled or the format is
// empty. The format always comes from the string table; names travel as arguments.
void ReportError(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

[[noreturn]] void ReportNoMemory();
[[noreturn]] void ReportCloseError();
[[noreturn]] void ReportReadError(const char* name);
[[noreturn]] void ReportWriteError(const char* name);
[[noreturn]] void ReportSeekError(const char* name);
void ReportOpenError(const char* name);
void ReportCreateError(const char* name);

// Retry/Cancel after a failed write; true for Retry. The last-error value survives it.
bool AskWriteRetry(const char* name);

// Called on every packed-stream read and write and every 128 blocks of a header search.
void PollUserBreak();
// Forgets the poll's start time (a new process would start fresh; tests need it).
void ResetPollUserBreak();
