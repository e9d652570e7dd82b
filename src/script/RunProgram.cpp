// Setup and Presetup: the script's command, with the program's own switches appended,
// split into the program and its parameters and started through the platform's
// shell-execute equivalent (never through a command interpreter).
#include <string.h>

#include "base/RunState.h"
#include "fsys/Path.h"
#include "platform/Platform.h"
#include "script/ScriptActions.h"
#include "script/ScriptHost.h"
#include "script/SfxSettings.h"

namespace {

bool exists(const char* name) { return plat::getAttributes(name, nullptr) != plat::kNoAttributes; }

// Appends the switches the module itself was started with. False when the whole command
// would not fit: a cut command could start something else than the script names.
bool appendCommandTail(char* command) {
  const char* tail = Process().commandTail;
  if (tail[0] == 0) return true;
  const size_t length = strlen(command), tailLength = strlen(tail);
  const bool blank = tail[0] != ' ';
  if (length + blank + tailLength + 1 > kScriptBufferSize) return false;
  if (blank) command[length] = ' ';
  memcpy(command + length + blank, tail, tailLength + 1);
  return true;
}

// True where a "/" after the program name starts its switches. On systems where "/"
// separates folders it does so only right after a file that exists.
bool slashEndsName(char* command, char* at) {
  if (plat::slashStartsSwitches()) return true;
  const char* start = command[0] == '"' ? command + 1 : command;
  const char saved = at[1];
  at[1] = 0;
  const uint32_t attributes = plat::getAttributes(start, nullptr);
  at[1] = saved;
  return attributes != plat::kNoAttributes && !(attributes & plat::kAttrFolder);
}

// Splits the command in place; returns the parameters (empty when none). The program
// name is the text from the first character (after one opening quote).
const char* splitParameters(char* command) {
  for (char* p = command; *p != 0; p++) {
    if (*p == '"') {
      char* close = strchr(p + 1, '"');
      if (close == nullptr) break;
      *close = ' ';
      p = close;
    }
    if (*p == ' ') {
      *p = 0;
      return p + 1;
    }
    if (p[1] == '/' && slashEndsName(command, p)) {
      // The name ends after this character; the parameters keep their "/".
      static char parameters[kScriptBufferSize];
      memcpy(parameters, p + 1, strlen(p + 1) + 1);
      p[1] = 0;
      return parameters;
    }
  }
  return "";
}

void waitFor(ScriptHost* host, plat::ProcessHandle process) {
  const bool hidden = host != nullptr && host->hideMainWindow();
  plat::waitForProgram(process);
  if (hidden) host->showMainWindow();
}

}  // namespace

void RunProgram(ScriptHost* host, char* command, ProgramKind kind) {
  if (!appendCommandTail(command)) return;
  const char* parameters = splitParameters(command);
  char file[kNameSize];
  const char* named = command[0] == '"' ? command + 1 : command;
  if (strlen(named) >= sizeof file) return;
  memcpy(file, named, strlen(named) + 1);

  plat::StartRequest request;
  request.parameters = parameters;
  if (extensionIs(file, "inf")) request.verb = "Install";
  if (exists(file)) {
    char full[kNameSize];
    fullPathOf(file, full, sizeof full);
    memcpy(file, full, strlen(full) + 1);
  } else if (kind == kPresetupProgram) {
    char withExe[kNameSize + 4];
    memcpy(withExe, file, strlen(file) + 1);
    memcpy(withExe + strlen(withExe), ".exe", 5);
    if (!exists(withExe)) return;  // a missing presetup program is skipped silently
  }
  request.file = file;
  plat::ProcessHandle process = plat::kNoProcess;
  bool document = false;
  if (!plat::startProgram(request, &process, &document)) {
    // Once more with the text as written, letting the system explain a failure itself.
    request.file = command;
    request.systemReportsErrors = true;
    if (!plat::startProgram(request, &process, &document)) return;
  }
  const bool tempMode = SfxSettings().tempMode;
  if (tempMode || kind == kPresetupProgram) waitFor(host, process);
  plat::closeProgram(process);
  if (!document) return;
  // Documents are opened by another program that may still be reading them.
  plat::sleepMs(kind == kPresetupProgram ? 200 : tempMode ? 7000 : 1000);
}
