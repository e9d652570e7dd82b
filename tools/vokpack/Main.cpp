// vokpack: the archive writer and installer builder. Sends each command to its handler:
// list, test and extract read an archive back; create and sfx write one.
#include <signal.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "ArgumentFile.h"
#include "CommandOptions.h"
#include "PackCommand.h"
#include "ReadbackCommands.h"

using namespace vokpack;

int main(int rawCount, char** rawArguments) {
  // A write past the file-size limit (ulimit -f) fails as a write error, reported and
  // cleaned up like any other, instead of ending the program with a partial file.
  signal(SIGXFSZ, SIG_IGN);
  // The command line's own arguments are used where they are, so that a password given
  // there is blanked in the process's argument list; those of @FILE arguments live here.
  std::vector<std::vector<std::string>> fromFiles;
  for (int i = 1; i < rawCount; ++i) {
    if (!isArgumentFile(rawArguments[i])) continue;
    fromFiles.emplace_back();
    if (WriterError e = readArgumentFile(rawArguments[i] + 1, fromFiles.back())) {
      fprintf(stderr, "vokpack: %s\n", e.message.c_str());
      return e.kind == WriterError::kUsage ? kExitUsage : kExitIo;
    }
  }
  std::vector<char*> pointers{rawArguments[0]};
  size_t file = 0;
  for (int i = 1; i < rawCount; ++i) {
    if (!isArgumentFile(rawArguments[i])) pointers.push_back(rawArguments[i]);
    else
      for (std::string& a : fromFiles[file++]) pointers.push_back(&a[0]);
  }
  pointers.push_back(nullptr);
  const int argc = int(pointers.size() - 1);
  char** argv = pointers.data();
  if (argc >= 2 && isReadbackCommand(argv[1])) return runReadbackCommand(argc, argv);
  Settings settings;
  if (int code = parseCommandLine(argc, argv, settings)) return code;
  if (settings.help) {
    printHelp();
    return kExitOk;
  }
  return runPackCommand(settings);
}
