// Shortcuts on POSIX: freedesktop desktop entries in the XDG folders that play the parts
// of the desktop, the programs menu and the startup folder. The entry's Exec line quotes
// every word, so the target and its arguments reach the program as written, never
// through a shell.
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Platform.h"
#include "platform/posix/ArgumentList.h"
#include "platform/posix/ProgramFile.h"
#include "platform/posix/PosixCommon.h"

namespace plat {
namespace {

// A growable text; a failed growth marks it broken instead of losing bytes silently.
class Text {
 public:
  ~Text() { free(data_); }
  void add(const char* s, size_t n) {
    if (broken_) return;
    if (size_ + n + 1 > capacity_) {
      size_t grown = (size_ + n + 1) * 2;
      char* bigger = static_cast<char*>(realloc(data_, grown));
      if (bigger == nullptr) {
        broken_ = true;
        return;
      }
      data_ = bigger;
      capacity_ = grown;
    }
    memcpy(data_ + size_, s, n);
    size_ += n;
    data_[size_] = 0;
  }
  void add(const char* s) { add(s, strlen(s)); }
  void add(char c) { add(&c, 1); }
  const char* c_str() const { return data_ != nullptr ? data_ : ""; }
  size_t size() const { return size_; }
  bool broken() const { return broken_; }

 private:
  char* data_ = nullptr;
  size_t size_ = 0, capacity_ = 0;
  bool broken_ = false;
};

// A string value of a desktop entry: backslash, line ends and tabs escaped.
void addValue(Text& out, const char* value) {
  for (const char* p = value; *p != 0; p++) {
    switch (*p) {
      case '\\': out.add("\\\\"); break;
      case '\n': out.add("\\n"); break;
      case '\r': out.add("\\r"); break;
      case '\t': out.add("\\t"); break;
      default: out.add(*p);
    }
  }
}

// One word of an Exec line: double-quoted, with the characters that stay special inside
// the quotes escaped, and % (a field code) doubled.
void addExecWord(Text& out, const char* word) {
  if (out.size() > 0) out.add(' ');
  out.add('"');
  for (const char* p = word; *p != 0; p++) {
    if (*p == '"' || *p == '`' || *p == '$' || *p == '\\') out.add('\\');
    if (*p == '%') out.add('%');
    out.add(*p);
  }
  out.add('"');
}

void addLine(Text& out, const char* key, const char* value) {
  if (value == nullptr || *value == 0) return;
  out.add(key);
  out.add('=');
  addValue(out, value);
  out.add('\n');
}

// The command of the entry: the target itself when it runs, else the opener with it.
bool buildExec(const ShortcutRequest& request, const char* target, Text& exec) {
  posix::ArgumentList words;
  if (posix::runnableProgram(target)) {
    if (!words.build(target, request.arguments)) return false;
  } else if (!words.build("xdg-open", nullptr) || !words.push(target)) {
    return false;
  }
  for (size_t i = 0; i < words.count(); i++) addExecWord(exec, words.argv()[i]);
  return !exec.broken();
}

// The name shown for the entry: the link file's name without its extension.
void displayName(const char* linkFile, char* out, size_t size) {
  const char* slash = strrchr(linkFile, '/');
  const char* name = slash != nullptr ? slash + 1 : linkFile;
  size_t n = strlen(name);
  if (n >= size) n = size - 1;
  memcpy(out, name, n);
  out[n] = 0;
  char* dot = strrchr(out, '.');
  if (dot != nullptr && dot != out) *dot = 0;
}

bool writeWhole(const char* path, const char* data, size_t size) {
  int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0755);
  if (fd < 0) return false;
  bool ok = true;
  while (ok && size > 0) {
    ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) {
      data += n;
      size -= static_cast<size_t>(n);
    }
  }
  // Desktops only launch entries marked executable from the desktop folder.
  if (fchmod(fd, 0755) != 0) ok = false;
  return close(fd) == 0 && ok;
}

// $name when set and absolute, else $HOME followed by fallback.
bool baseFolder(const char* name, const char* fallback, char* dest, size_t size) {
  const char* value = getenv(name);
  if (value != nullptr && value[0] == '/')
    return snprintf(dest, size, "%s", value) < static_cast<int>(size);
  const char* home = getenv("HOME");
  if (home == nullptr || home[0] != '/') return false;
  return snprintf(dest, size, "%s/%s", home, fallback) < static_cast<int>(size);
}

// The desktop folder named in user-dirs.dirs (XDG_DESKTOP_DIR="$HOME/..."), else ~/Desktop.
bool desktopFolder(char* dest, size_t size) {
  const char* home = getenv("HOME");
  if (home == nullptr || home[0] != '/') return false;
  char config[posix::kPathBytes];
  if (baseFolder("XDG_CONFIG_HOME", ".config", config, sizeof config)) {
    char dirsFile[posix::kPathBytes + 32];
    snprintf(dirsFile, sizeof dirsFile, "%s/user-dirs.dirs", config);
    FILE* f = fopen(dirsFile, "re");
    char line[posix::kPathBytes];
    bool found = false;
    while (f != nullptr && !found && fgets(line, sizeof line, f) != nullptr) {
      const char* key = "XDG_DESKTOP_DIR=\"";
      if (strncmp(line, key, strlen(key)) != 0) continue;
      char* value = line + strlen(key);
      char* end = strchr(value, '"');
      if (end == nullptr) continue;
      *end = 0;
      if (strncmp(value, "$HOME/", 6) == 0)
        found = snprintf(dest, size, "%s/%s", home, value + 6) < static_cast<int>(size);
      else if (value[0] == '/')
        found = snprintf(dest, size, "%s", value) < static_cast<int>(size);
    }
    if (f != nullptr) fclose(f);
    if (found) return true;
  }
  return snprintf(dest, size, "%s/Desktop", home) < static_cast<int>(size);
}

}  // namespace

bool specialFolderPath(int folder, char* dest, size_t destSize) {
  char base[posix::kPathBytes];
  bool ok = false;
  switch (folder) {
    case kFolderDesktop:
      return desktopFolder(dest, destSize);
    case kFolderPrograms:
    case kFolderStartMenu:
      ok = baseFolder("XDG_DATA_HOME", ".local/share", base, sizeof base);
      return ok && snprintf(dest, destSize, "%s/applications", base) < static_cast<int>(destSize);
    case kFolderStartup:
      ok = baseFolder("XDG_CONFIG_HOME", ".config", base, sizeof base);
      return ok && snprintf(dest, destSize, "%s/autostart", base) < static_cast<int>(destSize);
  }
  return false;
}

const char* shortcutExtension() { return "desktop"; }

bool createShortcut(const ShortcutRequest& request) {
  posix::NativePath target, link;
  if (!posix::toNativePath(request.target, nullptr, &target) ||
      !posix::toNativePath(request.linkFile, nullptr, &link))
    return false;
  char name[256];
  displayName(link.text, name, sizeof name);
  Text exec, entry;
  if (!buildExec(request, target.text, exec)) return false;
  entry.add("[Desktop Entry]\nType=Application\n");
  addLine(entry, "Name", name);
  addLine(entry, "Comment", request.description);
  addLine(entry, "Exec", exec.c_str());
  posix::NativePath folder;
  if (request.workFolder != nullptr && request.workFolder[0] != 0 &&
      posix::toNativePath(request.workFolder, nullptr, &folder))
    addLine(entry, "Path", folder.text);
  posix::NativePath icon;
  if (request.icon != nullptr && request.icon[0] != 0 &&
      posix::toNativePath(request.icon, nullptr, &icon))
    addLine(entry, "Icon", icon.text);
  entry.add("Terminal=false\n");
  return !entry.broken() && writeWhole(link.text, entry.c_str(), entry.size());
}

void notifyFolderChanged(const char*) {
  // Desktops watch their folders themselves.
}

}  // namespace plat
