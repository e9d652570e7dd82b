// vokpack list, test and extract: the archive read back through the module's own reader,
// decoders and extraction step (one implementation of the format's reading side, with
// the module's safety rules for names), never running the installer script.
#pragma once

namespace vokpack {

// True for "list", "test" and "extract".
bool isReadbackCommand(const char* command);
// Runs the command of argv[1] with its options; returns the exit code.
int runReadbackCommand(int argc, char** argv);

extern const char kReadbackHelp[];

}  // namespace vokpack
