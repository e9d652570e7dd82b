// Starting the installer's programs on POSIX: executables through posix_spawn with their
// parameters split into words, documents and folders through xdg-open. Nothing passes
// through a shell, so no character of a script's command is ever interpreted. Also the
// environment expansion of script values and the removal of whole folders.
#include <errno.h>
#include <ftw.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/Platform.h"
#include "platform/posix/ArgumentList.h"
#include "platform/posix/ProgramFile.h"
#include "platform/posix/PosixCommon.h"

extern char** environ;

namespace plat {
namespace {

bool spawn(const char* path, char* const* argv, bool searchPath, ProcessHandle* process) {
  pid_t pid = 0;
  const int failed = searchPath ? posix_spawnp(&pid, path, nullptr, nullptr, argv, environ)
                                : posix_spawn(&pid, path, nullptr, nullptr, argv, environ);
  if (failed != 0) return false;
  *process = static_cast<ProcessHandle>(pid);
  return true;
}

int removeEntry(const char* path, const struct stat*, int, struct FTW*) {
  return remove(path) == 0 || errno == ENOENT ? 0 : -1;
}

}  // namespace

bool expandEnvironment(const char* src, char* dest, size_t destSize) {
  size_t out = 0;
  auto put = [&](const char* text, size_t n) {
    if (out + n >= destSize) return false;
    memcpy(dest + out, text, n);
    out += n;
    return true;
  };
  if (destSize == 0) return false;
  const char* p = src;
  while (*p != 0) {
    const char* close = *p == '%' ? strchr(p + 1, '%') : nullptr;
    if (close != nullptr && close > p + 1) {
      char name[256];
      const size_t nameLength = static_cast<size_t>(close - p - 1);
      if (nameLength < sizeof name) {
        memcpy(name, p + 1, nameLength);
        name[nameLength] = 0;
        const char* value = getenv(name);
        if (value != nullptr) {
          if (!put(value, strlen(value))) break;
          p = close + 1;
          continue;
        }
      }
    }
    if (!put(p, 1)) break;  // an unset name stays; its closing % may open the next one
    p++;
  }
  dest[out] = 0;
  return *p == 0;
}

bool slashStartsSwitches() { return false; }

bool startProgram(const StartRequest& request, ProcessHandle* process, bool* document) {
  *process = kNoProcess;
  *document = false;
  posix::NativePath path;
  if (request.file == nullptr || !posix::toNativePath(request.file, nullptr, &path)) return false;
  posix::ArgumentList args;
  if (posix::runnableProgram(path.text)) {
    return args.build(path.text, request.parameters) &&
           spawn(path.text, args.argv(), false, process);
  }
  struct stat st;
  if (stat(path.text, &st) != 0) {
    // A bare name that is not here may be a program on the search path.
    if (strchr(path.text, '/') != nullptr) return false;
    return args.build(path.text, request.parameters) &&
           spawn(path.text, args.argv(), true, process);
  }
  // A document or folder: its associated program opens it.
  *document = true;
  return args.push("xdg-open") && args.push(path.text) &&
         spawn("xdg-open", args.argv(), true, process);
}

void waitForProgram(ProcessHandle process) {
  if (process == kNoProcess) return;
  int status = 0;
  while (waitpid(static_cast<pid_t>(process), &status, 0) < 0 && errno == EINTR) {
  }
}

void closeProgram(ProcessHandle process) {
  // A program not waited for is collected here if it has ended; otherwise the system
  // does it when this process exits.
  if (process == kNoProcess) return;
  int status = 0;
  waitpid(static_cast<pid_t>(process), &status, WNOHANG);
}

bool removeTree(const char* name) {
  posix::NativePath path;
  struct stat st;
  if (!posix::toNativePath(name, nullptr, &path) || lstat(path.text, &st) != 0) return false;
  if (!S_ISDIR(st.st_mode)) return unlink(path.text) == 0;
  // Depth first and physical: a link inside is removed as a link, never entered.
  return nftw(path.text, removeEntry, 16, FTW_DEPTH | FTW_PHYS) == 0;
}

bool isLink(const char* name, const wchar16* wide) {
  posix::NativePath path;
  struct stat st;
  return posix::toNativePath(name, wide, &path) && lstat(path.text, &st) == 0 &&
         S_ISLNK(st.st_mode);
}

}  // namespace plat
