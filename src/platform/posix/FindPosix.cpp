// Searches on POSIX: a folder scan with a Windows-style matcher (* and ? on the name
// part; "*.*" matches every name), or a single look-up when the pattern has no wildcard.
// "." and ".." are never reported.
#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include "platform/Platform.h"
#include "platform/posix/PosixCommon.h"

namespace plat {
namespace {

struct Search {
  DIR* folder;  // null for a single look-up, which has no further entries
  char folderPath[posix::kPathBytes];
  char mask[posix::kPathBytes];
};

// Windows-style match by code points: '*' any run, '?' exactly one character.
bool matchMask(const unsigned char* mask, const unsigned char* name) {
  const unsigned char* starMask = nullptr;
  const unsigned char* starName = nullptr;
  while (*name != 0) {
    if (*mask == '*') {
      starMask = ++mask;
      starName = name;
      continue;
    }
    const unsigned char* nextMask = mask;
    const unsigned char* nextName = name;
    int32_t m = *mask != 0 ? posix::nextCodePoint(&nextMask) : 0;
    int32_t c = posix::nextCodePoint(&nextName);
    if (m != 0 && (m == '?' || m == c)) {
      mask = nextMask;
      name = nextName;
    } else if (starMask != nullptr) {
      mask = starMask;
      posix::nextCodePoint(&starName);
      name = starName;
    } else {
      return false;
    }
  }
  while (*mask == '*') mask++;
  return *mask == 0;
}

bool isDotEntry(const char* name) {
  return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
}

// Fills out for the entry at path whose name part is name; false when it cannot be read.
bool describe(const char* path, const char* name, FindData* out) {
  struct stat st;
  if (stat(path, &st) != 0 && lstat(path, &st) != 0) return false;
  if (strlen(name) >= sizeof out->name) return false;
  memset(out, 0, sizeof *out);
  strcpy(out->name, name);
  posix::utf8ToUtf16(name, out->wideName, kNameSize);
  out->size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
  out->attributes = posix::attributesOf(st);
  // There is no creation time; the last status change stands in for it.
  out->created = posix::fromTimespec(st.st_ctim);
  out->accessed = posix::fromTimespec(st.st_atim);
  out->modified = posix::fromTimespec(st.st_mtim);
  return true;
}

bool nextMatch(Search* s, FindData* out) {
  while (dirent* entry = readdir(s->folder)) {
    const char* name = entry->d_name;
    if (isDotEntry(name)) continue;
    if (!matchMask(reinterpret_cast<const unsigned char*>(s->mask),
                   reinterpret_cast<const unsigned char*>(name)))
      continue;
    char path[posix::kPathBytes + 256];
    if (snprintf(path, sizeof path, "%s/%s", s->folderPath, name) >= static_cast<int>(sizeof path))
      continue;
    if (describe(path, name, out)) return true;
  }
  return false;
}

}  // namespace

FindHandle findFirst(const char* pattern, const wchar16* widePattern, FindData* out) {
  posix::NativePath path;
  if (!posix::toNativePath(pattern, widePattern, &path)) return kInvalidFind;
  char* slash = strrchr(path.text, '/');
  const char* namePart = slash != nullptr ? slash + 1 : path.text;
  if (*namePart == 0 || isDotEntry(namePart)) return kInvalidFind;

  Search* s = static_cast<Search*>(malloc(sizeof(Search)));
  if (s == nullptr) return kInvalidFind;
  s->folder = nullptr;
  if (strpbrk(namePart, "*?") == nullptr) {
    if (!describe(path.text, namePart, out)) {
      free(s);
      return kInvalidFind;
    }
    return reinterpret_cast<FindHandle>(s);
  }

  strcpy(s->mask, strcmp(namePart, "*.*") == 0 ? "*" : namePart);
  if (slash == nullptr)
    strcpy(s->folderPath, ".");
  else if (slash == path.text)
    strcpy(s->folderPath, "/");
  else {
    *slash = 0;
    strcpy(s->folderPath, path.text);
  }
  s->folder = opendir(s->folderPath);
  if (s->folder == nullptr || !nextMatch(s, out)) {
    findClose(reinterpret_cast<FindHandle>(s));
    return kInvalidFind;
  }
  return reinterpret_cast<FindHandle>(s);
}

bool findNext(FindHandle h, FindData* out) {
  Search* s = reinterpret_cast<Search*>(h);
  return h != kInvalidFind && s->folder != nullptr && nextMatch(s, out);
}

void findClose(FindHandle h) {
  if (h == kInvalidFind) return;
  Search* s = reinterpret_cast<Search*>(h);
  if (s->folder != nullptr) closedir(s->folder);
  free(s);
}

}  // namespace plat
