// vokpack: the archive writer and installer builder. Sends each command to its handler:
// list, test and extract read an archive back; create and sfx write one.
#include "CommandOptions.h"
#include "PackCommand.h"
#include "ReadbackCommands.h"

using namespace vokpack;

int main(int argc, char** argv) {
  if (argc >= 2 && isReadbackCommand(argv[1])) return runReadbackCommand(argc, argv);
  Settings settings;
  if (int code = parseCommandLine(argc, argv, settings)) return code;
  if (settings.help) {
    printHelp();
    return kExitOk;
  }
  return runPackCommand(settings);
}
