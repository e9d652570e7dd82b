// Error lines in the message window, the reporter that shows the failures of the file
// and memory layers (base/ExitStatus.h), and the periodic poll that turns a cancel
// request into a user break.
#pragma once

// One error line in the message window, unless the run was cancelled or the format (or
// the text it makes) is empty. The format always comes from the string table; names travel as arguments.
void ReportError(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

// Makes the failures of the lower layers and the fatal end reach the active front end;
// called whenever a front end is installed.
void InstallUiReports();

// Called on every packed-stream read and write and every 128 blocks of a header search.
void PollUserBreak();
// Forgets the poll's start time (a new process would start fresh; tests need it).
void ResetPollUserBreak();
