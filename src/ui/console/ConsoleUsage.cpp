// Usage and version of the installer on a terminal. The installer's own name stands
// where the text names the program.
#include "ui/console/ConsoleUsage.h"

#include <stdio.h>

#include "base/RunState.h"
#include "fsys/Path.h"
#include "script/CommandSwitches.h"

#ifndef VOK_VERSION
#define VOK_VERSION "unknown"
#endif

namespace {

const char kUsage[] =
    "Usage: %s [/s] [/d=FOLDER | -d FOLDER] [/log=FILE] [--help] [--version]\n"
    "\n"
    "Installs the files this program carries. Without switches it shows its text, asks\n"
    "for the destination folder and installs there; the installer's own script may add\n"
    "a licence, a start question, a default folder and programs to run.\n"
    "\n"
    "  /s, -s          silent: no questions; install into the script's folder, or the\n"
    "                  current folder when the script names none\n"
    "  /d=FOLDER       install into FOLDER (created when missing), in silent and\n"
    "  -d FOLDER       interactive runs alike; wins over the script's folder and over a\n"
    "                  remembered one (not in the script's temporary mode)\n"
    "  /log=FILE       write every message line (information and errors) to FILE;\n"
    "                  a relative FILE is taken from the folder the program started in\n"
    "  --help          this text\n"
    "  --version       the version of the installer module\n"
    "\n"
    "Switches may be in any order. The switch part of the command line, these switches\n"
    "included, is passed on to the programs the script runs. A FOLDER or FILE with\n"
    "blanks is quoted: \"/d=/opt/my app\" or -d \"/opt/my app\".\n"
    "\n"
    "Answers are read from the terminal, or from standard input when there is none.\n"
    "\n"
    "Exit codes: 0 success, 1 warning (for example nothing to extract, a folder that\n"
    "cannot be entered), 2 fatal error (read error, damaged volume), 3 corrupt data or\n"
    "CRC error, 5 write error, 6 open error, 8 out of memory, 9 create error,\n"
    "255 stopped by the user.\n";

}  // namespace

bool ShowUsageIfAsked(const char* commandTail) {
  if (HasSwitchWord(commandTail, "--help")) {
    printf(kUsage, nameStart(Process().moduleFileName));
    return true;
  }
  if (HasSwitchWord(commandTail, "--version")) {
    printf("%s (Vok self-extractor) %s\n", nameStart(Process().moduleFileName), VOK_VERSION);
    return true;
  }
  return false;
}
