// The terminal module's --help and --version.
#pragma once

// Prints the usage text for a "--help" word, or the version for "--version", on standard
// output; true when it printed (the caller then ends the run with code 0).
bool ShowUsageIfAsked(const char* commandTail);
