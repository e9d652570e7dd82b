// The name of the next volume. Old naming replaces the extension by a counter (name.vok,
// name.v00, name.v01, ...); new naming counts in the name part (name.part1.vok,
// name.part2.vok, ...). The installer itself (setup.exe) leads to volumes named .vok.
// The reader and the archive writer both name volumes here, so they walk the same names.
#include <stdio.h>
#include <string.h>

#include "archive/ArchiveFormat.h"
#include "base/Types.h"
#include "fsys/Encoding.h"
#include "fsys/Path.h"

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Replaces the text from at (inclusive, within the name) by text; false, changing
// nothing, when the result would not fit the name buffer.
bool replaceTail(char* name, char* at, const char* text) {
  const size_t used = static_cast<size_t>(at - name);
  const size_t n = strlen(text);
  if (used + n >= static_cast<size_t>(kNameSize)) return false;
  memcpy(at, text, n + 1);
  return true;
}

// Returns the extension's dot, making sure the extension is a usable volume extension;
// null when there is no room for one.
char* prepareExtension(char* name) {
  char* ext = extensionOf(name);
  if (ext == nullptr) {
    ext = name + strlen(name);
    return replaceTail(name, ext, ".vok") ? ext : nullptr;
  }
  if (ext[1] == 0 || sameTextNoCase(ext + 1, "exe") || sameTextNoCase(ext + 1, "sfx"))
    return replaceTail(name, ext + 1, "vok") ? ext : nullptr;
  return ext;
}

// The last digit of the volume number in new naming: the last digit of the name part,
// unless an earlier digit of the same dot-separated part after the name part's first dot
// ends a run of its own (x.p2a3.vok counts at the 2). Digits of the folder part never
// count: the next volume is always looked for beside the first.
char* findVolumeDigit(char* name) {
  char* const start = nameStart(name);
  char* last = nullptr;
  for (char* p = name + strlen(name); p > start;)
    if (isDigit(*--p)) {
      last = p;
      break;
    }
  if (last == nullptr) return nullptr;
  const char* firstDot = strchr(start, '.');
  char* p = last;
  while (p > start && isDigit(*p)) p--;
  for (; p > start && *p != '.'; p--)
    if (isDigit(*p) && firstDot != nullptr && p > firstDot) return p;
  return last;
}

// False, changing nothing, when the number needs one more digit and the name has no room.
bool incrementNumber(char* name, char* digit) {
  char* first = digit;
  while (first > name && isDigit(first[-1])) first--;
  bool allNines = true;
  for (char* p = first; p <= digit; p++) allNines = allNines && *p == '9';
  const size_t len = strlen(name);
  if (allNines && len + 1 >= static_cast<size_t>(kNameSize)) return false;
  for (char* p = digit;; p--) {
    if (*p != '9') {
      (*p)++;
      return true;
    }
    *p = '0';
    if (p == first) {
      memmove(p + 1, p, len - static_cast<size_t>(p - name) + 1);
      *p = '1';
      return true;
    }
  }
}

// -1 when the name has no room to grow.
int advanceNewNaming(char* name, char* ext) {
  char* digit = findVolumeDigit(name);
  if (digit != nullptr) return incrementNumber(name, digit) ? 1 : -1;
  // A name without any number cannot be counted. A renamed first volume (setup.exe made
  // from setup.part1.exe) is most likely: continue as the second part of its set.
  char tail[kNameSize];
  snprintf(tail, sizeof tail, ".part2%s", ext);
  return replaceTail(name, ext, tail) ? 0 : -1;
}

// The extension has three characters after its dot here, or is given them.
bool advanceOldNaming(char* name, char* ext) {
  if (ext[1] == 0 || ext[2] == 0 || !isDigit(ext[2]) || !isDigit(ext[3]))
    return replaceTail(name, ext + 2, "00");
  for (char* p = ext + 3;; p--) {
    if (p == ext + 1) {
      *p = *p == '9' ? 'A' : static_cast<char>(*p + 1);
      return true;
    }
    if (*p != '9') {
      (*p)++;
      return true;
    }
    *p = '0';
  }
}

}  // namespace

bool AdvanceVolumeName(char* name, bool oldNaming) {
  char* ext = prepareExtension(name);
  int counted = ext == nullptr ? -1 : oldNaming ? (advanceOldNaming(name, ext) ? 1 : -1) : advanceNewNaming(name, ext);
  if (counted < 0) name[0] = 0;  // no room to grow: no next volume can be named
  return counted > 0;
}
