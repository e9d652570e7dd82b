// The program's entry and the passes of a run: the command-line scan, the comment pass,
// the extraction pass and the install step. The order in which they run is the start
// sequence's (run/StartSequence.h).
#pragma once

#include "base/Types.h"

class ScriptHost;

// Builds the CRC table and resets the exit status; first step of both passes.
void PrepareRun();

// Sets commandTail and, for a silent switch outside quotes, silentLevel 1 and
// silentFromCommandLine.
void ScanCommandLine(const char* commandLine);

// Reads the archive comment of the named file. On success *text is a new zero-terminated
// buffer (freed by the caller) and *length its length; otherwise both stay unchanged.
void ReadArchiveComment(const char* archiveName, char** text, int32_t* length);

// Extracts every file of the archive into the current directory.
void RunExtraction(const char* archiveName);

// The archive comment of this run (length 0: none). Owned by the entry until exit.
struct ArchiveComment {
  char* text = nullptr;
  int32_t length = 0;
};
ArchiveComment& Comment();

// The install step, in two parts. First the destination: create it with its parents, make
// it current and remember it; when it could not be made current, or nothing can be written
// in it, exit code 1 is recorded and nothing else is done. Then, in it: run the presetup and
// delete phases, extract, run the shortcut phase. host is the start window as the script
// sees it, or null.
enum class InstallFolder { kInstalled, kNotAccessible, kNotWritable };
InstallFolder EnterInstallFolder(const char* destination);
void RunInstall(ScriptHost* host);

// The whole run, from the command line to the exit code; never returns.
[[noreturn]] void RunModule();
