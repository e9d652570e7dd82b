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

// Replaces the text from ext (inclusive) by text, within the name buffer.
void replaceTail(char* name, char* ext, const char* text) {
  size_t room = kNameSize - static_cast<size_t>(ext - name) - 1;
  size_t n = strlen(text);
  if (n > room) n = room;
  memcpy(ext, text, n);
  ext[n] = 0;
}

// Returns the extension's dot, making sure the extension is a usable volume extension.
char* prepareExtension(char* name) {
  char* ext = extensionOf(name);
  if (ext == nullptr) {
    size_t len = strlen(name);
    if (len + 4 >= kNameSize) return nullptr;
    ext = name + len;
    replaceTail(name, ext, ".vok");
    return ext;
  }
  if (ext[1] == 0 || sameTextNoCase(ext + 1, "exe") || sameTextNoCase(ext + 1, "sfx"))
    replaceTail(name, ext + 1, "vok");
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

void incrementNumber(char* name, char* digit) {
  for (char* p = digit;; p--) {
    if (*p != '9') {
      (*p)++;
      return;
    }
    *p = '0';
    if (p == name || !isDigit(p[-1])) {
      size_t len = strlen(name);
      if (len + 1 >= kNameSize) return;
      memmove(p + 1, p, len - static_cast<size_t>(p - name) + 1);
      *p = '1';
      return;
    }
  }
}

bool advanceNewNaming(char* name, char* ext) {
  char* digit = findVolumeDigit(name);
  if (digit != nullptr) {
    incrementNumber(name, digit);
    return true;
  }
  // A name without any number cannot be counted. A renamed first volume (setup.exe made
  // from setup.part1.exe) is most likely: continue as the second part of its set.
  char tail[kNameSize];
  snprintf(tail, sizeof tail, ".part2%s", ext);
  replaceTail(name, ext, tail);
  return false;
}

void advanceOldNaming(char* name, char* ext) {
  if (!isDigit(ext[2]) || !isDigit(ext[3])) {
    replaceTail(name, ext + 2, "00");
    return;
  }
  for (char* p = ext + 3;; p--) {
    if (p == ext + 1) {
      *p = *p == '9' ? 'A' : static_cast<char>(*p + 1);
      return;
    }
    if (*p != '9') {
      (*p)++;
      return;
    }
    *p = '0';
  }
}

}  // namespace

bool AdvanceVolumeName(char* name, bool oldNaming) {
  char* ext = prepareExtension(name);
  if (ext == nullptr) return false;
  if (!oldNaming) return advanceNewNaming(name, ext);
  advanceOldNaming(name, ext);
  return true;
}
