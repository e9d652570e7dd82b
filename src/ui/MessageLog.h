// The message log asked for with /log=FILE: every line the message window shows,
// information and errors alike, written to the file as it is shown. The file is kept
// outside the open-file table, so a fatal error that deletes unfinished outputs leaves
// the log (which then explains it) in place.
#pragma once

#include <stdint.h>

// Creates (or empties) the log file. The name is taken relative to the folder the
// program started in. False when it cannot be created; the run goes on without a log.
bool OpenMessageLog(const char* name);
// Appends one line, after the local date and time ("2024-05-31 14:02:09 "); nothing when
// no log is open.
void LogMessageLine(const char* text);
// A log is being written.
bool MessageLogOpen();
// The closing line: the code the process ends with and what it means
// ("Exit code 3: corrupt data or CRC error").
void LogExitCode(int32_t code);
