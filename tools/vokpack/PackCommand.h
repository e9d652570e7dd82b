// vokpack create and sfx: writes the archive or installer a parsed command line asks for.
#pragma once

#include "CommandOptions.h"

namespace vokpack {

// Returns kExitOk, kExitUsage for input the writer refuses, or kExitIo.
int runPackCommand(Settings& s);

}  // namespace vokpack
