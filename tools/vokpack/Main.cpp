// vokpack: the archive writer and installer builder. Sends each command to its handler:
// list, test and extract read an archive back; create and sfx write one.
#include "CommandOptions.h"
#include "PackCommand.h"
#include <signal.h>

#include "ReadbackCommands.h"

using namespace vokpack;

int main(int argc, char** argv) {
  // A write past the file-size limit (ulimit -f) fails as a write error, reported and
  // cleaned up like any other, instead of ending the program with a partial file.
  signal(SIGXFSZ, SIG_IGN);
  if (argc >= 2 && isReadbackCommand(argv[1])) return runReadbackCommand(argc, argv);
  Settings settings;
  if (int code = parseCommandLine(argc, argv, settings)) return code;
  if (settings.help) {
    printHelp();
    return kExitOk;
  }
  return runPackCommand(settings);
}
