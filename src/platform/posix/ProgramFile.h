// Whether a file the script names is a program to run rather than a document to open.
// Archives carry no execute permission, so an extracted program arrives without it: a
// regular file that begins like one (an interpreter line "#!" or an ELF header) gets the
// execute bits of the classes that may read it, as a user would give them.
#pragma once

namespace plat {
namespace posix {

bool runnableProgram(const char* path);

}  // namespace posix
}  // namespace plat
