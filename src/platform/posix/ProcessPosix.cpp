// Process and environment on POSIX: the command line rebuilt from /proc in the Windows
// form, the module path from /proc/self/exe, errno as the last-error value.
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include "base/TextCopy.h"
#include "platform/Platform.h"
#include "platform/posix/PosixCommon.h"

namespace plat {
namespace {

// Reads a whole (small, unseekable) file into a heap block; the size goes to *size.
char* readWholeFile(const char* path, size_t* size) {
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  size_t used = 0, capacity = 4096;
  char* data = static_cast<char*>(malloc(capacity));
  while (data != nullptr) {
    if (used == capacity) {
      char* grown = static_cast<char*>(realloc(data, capacity * 2));
      if (grown == nullptr) {
        free(data);
        data = nullptr;
        break;
      }
      data = grown;
      capacity *= 2;
    }
    ssize_t got = read(fd, data + used, capacity - used);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    used += static_cast<size_t>(got);
  }
  close(fd);
  *size = used;
  return data;
}

// Arguments separated by zero bytes, joined with blanks; the program path, an argument with
// a blank or an inner slash and an empty one go in double quotes, as a Windows command
// line would carry them.
char* buildCommandLine() {
  size_t size = 0;
  char* args = readWholeFile("/proc/self/cmdline", &size);
  if (args == nullptr) return nullptr;
  // Each argument of n bytes (n + 1 with its zero) becomes at most n + 3: a blank and two
  // quotes. An empty argument thus takes three bytes for its one.
  char* line = static_cast<char*>(malloc(size * 3 + 1));
  if (line == nullptr) {
    free(args);
    return nullptr;
  }
  size_t out = 0;
  for (size_t start = 0; start < size;) {
    size_t len = strnlen(args + start, size - start);
    // The program path is always quoted: unquoted, its slashes would start the switch
    // part of the line (commandTail) inside the path. So is every argument with a slash
    // past its first character (a path such as -d's /opt/s, or /d=/opt/s), since the
    // silent-switch scan takes a "/s" anywhere outside quotes for the switch; "/s" itself
    // stays unquoted.
    const char* arg = args + start;
    bool quote = start == 0 || len == 0 || memchr(arg, ' ', len) != nullptr ||
                 memchr(arg, '\t', len) != nullptr || (len > 1 && memchr(arg + 1, '/', len - 1) != nullptr);
    if (out > 0) line[out++] = ' ';
    if (quote) line[out++] = '"';
    memcpy(line + out, args + start, len);
    out += len;
    if (quote) line[out++] = '"';
    start += len + 1;
  }
  line[out] = 0;
  free(args);
  return line;
}

bool isSeparator(char c) { return c == '/' || c == '\\'; }

}  // namespace

const char* commandLine() {
  static char* cached = nullptr;
  if (cached == nullptr) cached = buildCommandLine();
  return cached != nullptr ? cached : "";
}

bool moduleFileName(char* dest, size_t destSize) {
  if (destSize == 0) return false;
  ssize_t len = readlink("/proc/self/exe", dest, destSize);
  if (len < 0 || static_cast<size_t>(len) >= destSize) {
    dest[0] = 0;
    return false;
  }
  dest[len] = 0;
  return true;
}

bool getEnv(const char* name, char* dest, size_t destSize) {
  const char* value = getenv(name);
  return value != nullptr && copyText(dest, destSize, value);
}

bool setEnv(const char* name, const char* value) {
  if (value == nullptr) return unsetenv(name) == 0;
  return setenv(name, value, 1) == 0;
}

bool currentDirectory(char* dest, size_t destSize) {
  return destSize > 0 && getcwd(dest, destSize) != nullptr;
}

bool setCurrentDirectory(const char* name) {
  posix::NativePath path;
  return posix::toNativePath(name, nullptr, &path) && chdir(path.text) == 0;
}

bool tempPath(char* dest, size_t destSize) {
  const char* dir = getenv("TMPDIR");
  if (dir == nullptr || *dir == 0) dir = "/tmp";
  size_t len = strlen(dir);
  bool addSlash = dir[len - 1] != '/';
  if (len + addSlash + 1 > destSize) return false;
  memcpy(dest, dir, len);
  if (addSlash) dest[len++] = '/';
  dest[len] = 0;
  return true;
}

// Joins a relative name to the current directory and folds "." and ".." away, without
// asking whether the result exists. A trailing separator is kept.
bool fullPathName(const char* name, char* dest, size_t destSize) {
  if (name == nullptr || *name == 0 || destSize < 2) return false;
  char joined[posix::kPathBytes];
  size_t len = 0;
  if (!isSeparator(name[0])) {
    if (getcwd(joined, sizeof joined) == nullptr) return false;
    len = strlen(joined);
    if (len + 1 >= sizeof joined) return false;
    joined[len++] = '/';
  }
  size_t nameLen = strlen(name);
  if (len + nameLen >= sizeof joined) return false;
  memcpy(joined + len, name, nameLen + 1);

  size_t out = 0;  // dest holds "/" followed by the kept components
  dest[out++] = '/';
  const char* p = joined;
  while (*p != 0) {
    while (isSeparator(*p)) p++;
    const char* start = p;
    while (*p != 0 && !isSeparator(*p)) p++;
    size_t partLen = static_cast<size_t>(p - start);
    if (partLen == 0 || (partLen == 1 && start[0] == '.')) continue;
    if (partLen == 2 && start[0] == '.' && start[1] == '.') {
      while (out > 1 && dest[out - 1] != '/') out--;  // drop the last component
      if (out > 1) out--;
      continue;
    }
    if (out > 1) {
      if (out + 1 >= destSize) return false;
      dest[out++] = '/';
    }
    if (out + partLen >= destSize) return false;
    memcpy(dest + out, start, partLen);
    out += partLen;
  }
  if (isSeparator(name[nameLen - 1]) && out > 1) {
    if (out + 1 >= destSize) return false;
    dest[out++] = '/';
  }
  dest[out] = 0;
  return true;
}

uint32_t tickCount() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint32_t>(static_cast<uint64_t>(now.tv_sec) * 1000 +
                               static_cast<uint64_t>(now.tv_nsec) / 1000000);
}

uint64_t steadyMicros() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000000 + static_cast<uint64_t>(now.tv_nsec) / 1000;
}

void sleepMs(uint32_t ms) {
  struct timespec wait = {static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000};
  while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
  }
}

void exitProcess(int code) {
  fflush(nullptr);
  _exit(code);
}

void keepRunningPastSizeLimit() { signal(SIGXFSZ, SIG_IGN); }

uint32_t lastError() { return static_cast<uint32_t>(errno); }
void setLastError(uint32_t value) { errno = static_cast<int>(value); }

}  // namespace plat
