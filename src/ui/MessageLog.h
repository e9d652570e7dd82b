// The message log asked for with /log=FILE: every line the message window shows,
// information and errors alike, written to the file as it is shown. The file is kept
// outside the open-file table, so a fatal error that deletes unfinished outputs leaves
// the log (which then explains it) in place.
#pragma once

// Creates (or empties) the log file. The name is taken relative to the folder the
// program started in. False when it cannot be created; the run goes on without a log.
bool OpenMessageLog(const char* name);
// Appends one line; nothing when no log is open.
void LogMessageLine(const char* text);
