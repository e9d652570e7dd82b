// The installer's persistent state on POSIX: the program-files folder ($HOME/.local/opt)
// and the remembered destinations, kept as name=value lines in
// $XDG_CONFIG_HOME/vok-sfx/destinations. Backslash, "=" (in names) and line ends are
// escaped with a backslash; the file is replaced as a whole through a rename, so a run
// that stops half-way never leaves it cut.
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Platform.h"
#include "platform/posix/PosixCommon.h"

namespace plat {
namespace {

constexpr size_t kStoreLimit = 1 << 20;  // a larger file is not ours to rewrite

bool storeFolder(char* dest, size_t size) {
  const char* config = getenv("XDG_CONFIG_HOME");
  if (config != nullptr && config[0] == '/')
    return snprintf(dest, size, "%s/vok-sfx", config) < static_cast<int>(size);
  const char* home = getenv("HOME");
  if (home == nullptr || home[0] != '/') return false;
  return snprintf(dest, size, "%s/.config/vok-sfx", home) < static_cast<int>(size);
}

// Reads the whole store (empty when absent); null when it cannot be read.
char* readStore(const char* path, size_t* size) {
  *size = 0;
  char* data = static_cast<char*>(malloc(kStoreLimit + 1));
  if (data == nullptr) return nullptr;
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    data[0] = 0;
    if (errno == ENOENT) return data;
    free(data);
    return nullptr;
  }
  size_t used = 0;
  for (;;) {
    ssize_t n = read(fd, data + used, kStoreLimit + 1 - used);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    used += static_cast<size_t>(n);
    if (used > kStoreLimit) break;
  }
  close(fd);
  if (used > kStoreLimit) {
    free(data);
    return nullptr;
  }
  data[used] = 0;
  *size = used;
  return data;
}

// Appends text with the store's escapes; "=" is escaped only in names.
void escapeInto(char* out, size_t* used, const char* text, bool isName) {
  for (const char* p = text; *p != 0; p++) {
    if (*p == '\\' || *p == '\n' || (isName && *p == '=')) out[(*used)++] = '\\';
    out[(*used)++] = *p == '\n' ? 'n' : *p;
  }
}

// Unescapes the line's name into name (until an unescaped "=") and returns where the
// value starts, or null for a line without one.
const char* splitLine(const char* line, const char* end, char* name, size_t size) {
  size_t n = 0;
  for (const char* p = line; p < end; p++) {
    char c = *p;
    if (c == '=') {
      name[n] = 0;
      return p + 1;
    }
    if (c == '\\' && p + 1 < end) c = *++p == 'n' ? '\n' : *p;
    if (n + 1 >= size) return nullptr;
    name[n++] = c;
  }
  return nullptr;
}

bool unescapeValue(const char* from, const char* end, char* dest, size_t size) {
  size_t n = 0;
  for (const char* p = from; p < end; p++) {
    char c = *p;
    if (c == '\\' && p + 1 < end) c = *++p == 'n' ? '\n' : *p;
    if (n + 1 >= size) return false;
    dest[n++] = c;
  }
  dest[n] = 0;
  return true;
}

// Walks the lines; calls visit(line start, line end incl. '\n', value start or null).
template <typename Visit>
void eachLine(const char* data, size_t size, Visit visit) {
  const char* end = data + size;
  for (const char* line = data; line < end;) {
    const char* stop = static_cast<const char*>(memchr(line, '\n', static_cast<size_t>(end - line)));
    const char* next = stop != nullptr ? stop + 1 : end;
    visit(line, stop != nullptr ? stop : end, next);
    line = next;
  }
}

}  // namespace

bool programFilesFolder(char* dest, size_t destSize) {
  const char* home = getenv("HOME");
  if (destSize == 0) return false;
  dest[0] = 0;
  if (home == nullptr || home[0] != '/') return false;
  if (snprintf(dest, destSize, "%s/.local/opt", home) >= static_cast<int>(destSize)) {
    dest[0] = 0;
    return false;
  }
  return true;
}

bool loadRememberedFolder(const char* valueName, char* dest, size_t destSize) {
  char folder[posix::kPathBytes], path[posix::kPathBytes + 16];
  if (!storeFolder(folder, sizeof folder)) return false;
  snprintf(path, sizeof path, "%s/destinations", folder);
  size_t size = 0;
  char* data = readStore(path, &size);
  if (data == nullptr) return false;
  bool found = false;
  eachLine(data, size, [&](const char* line, const char* end, const char*) {
    char name[kNameSize];
    const char* value = splitLine(line, end, name, sizeof name);
    if (!found && value != nullptr && strcmp(name, valueName) == 0)
      found = unescapeValue(value, end, dest, destSize);
  });
  free(data);
  return found;
}

bool saveRememberedFolder(const char* valueName, const char* folder) {
  char dir[posix::kPathBytes], path[posix::kPathBytes + 16], temp[posix::kPathBytes + 32];
  if (!storeFolder(dir, sizeof dir)) return false;
  // The configuration folder itself may be missing on a fresh account.
  char parent[posix::kPathBytes];
  snprintf(parent, sizeof parent, "%s", dir);
  char* slash = strrchr(parent, '/');
  if (slash != nullptr && slash != parent) {
    *slash = 0;
    mkdir(parent, 0700);
  }
  mkdir(dir, 0700);
  snprintf(path, sizeof path, "%s/destinations", dir);
  snprintf(temp, sizeof temp, "%s/destinations.%ld.tmp", dir, static_cast<long>(getpid()));

  size_t size = 0;
  char* data = readStore(path, &size);
  if (data == nullptr) return false;
  const size_t lineRoom = 2 * (strlen(valueName) + strlen(folder)) + 3;
  char* out = static_cast<char*>(malloc(size + lineRoom + 1));
  if (out == nullptr) {
    free(data);
    return false;
  }
  size_t used = 0;
  eachLine(data, size, [&](const char* line, const char* end, const char* next) {
    char name[kNameSize];
    const char* value = splitLine(line, end, name, sizeof name);
    if (value != nullptr && strcmp(name, valueName) == 0) return;  // replaced below
    memcpy(out + used, line, static_cast<size_t>(next - line));
    used += static_cast<size_t>(next - line);
    if (next == end) out[used++] = '\n';
  });
  free(data);
  escapeInto(out, &used, valueName, true);
  out[used++] = '=';
  escapeInto(out, &used, folder, false);
  out[used++] = '\n';

  int fd = open(temp, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  bool ok = fd >= 0;
  for (size_t done = 0; ok && done < used;) {
    ssize_t n = write(fd, out + done, used - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<size_t>(n);
  }
  if (fd >= 0 && close(fd) != 0) ok = false;
  free(out);
  if (ok) ok = rename(temp, path) == 0;
  if (!ok) unlink(temp);
  return ok;
}

}  // namespace plat
