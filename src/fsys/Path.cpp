// Path and name utilities: narrow names step through characters with the lead-byte
// table; the prefix stripping of archive names works on bytes or UTF-16 units.
#include "fsys/Path.h"

#include <string.h>

#include "base/TextCopy.h"
#include "platform/Platform.h"

namespace {

const char kRefusedChars[] = "?*<>|\"";
const char kWildcardChars[] = "?*";

template <class C>
size_t textLength(const C* s) {
  size_t n = 0;
  while (s[n] != 0) n++;
  return n;
}

template <class C>
const C* findUnit(const C* s, C unit) {
  for (; *s != 0; s++) {
    if (*s == unit) return s;
  }
  return nullptr;
}

// Skips "\\server\share\" when both backslashes after the server and share exist.
template <class C>
const C* skipServerShare(const C* s) {
  if (s[0] != '\\' || s[1] != '\\') return s;
  const C* serverEnd = findUnit(s + 2, C('\\'));
  if (serverEnd == nullptr) return s;
  const C* shareEnd = findUnit(serverEnd + 1, C('\\'));
  return shareEnd != nullptr ? shareEnd + 1 : s;
}

// Just after the last separator of a leading run of separators and dots; a run of dots
// alone (a name like "..x") is not skipped.
template <class C>
const C* skipDotsAndSeparators(const C* s) {
  const C* afterSeparator = s;
  for (const C* q = s; isSeparator(*q) || *q == '.'; q++) {
    if (isSeparator(*q)) afterSeparator = q + 1;
  }
  return afterSeparator;
}

// Dots and blanks with two dots or more: the parent folder in any spelling the system
// folds into "..".
template <class C>
bool isParentSpelling(const C* start, const C* end) {
  int dots = 0;
  for (const C* p = start; p < end; p++) {
    if (*p == '.') dots++;
    else if (*p != ' ') return false;
  }
  return dots >= 2;
}

template <class C>
const C* safePartOf(const C* name) {
  // Nothing before the last parent walk can matter: it is what we refuse. A final ".."
  // after a name is kept (it names the folder itself); a final component in another
  // spelling of it is not, since systems fold those differently.
  const C* start = name;
  const C* component = name;
  for (const C* p = name;; p++) {
    if (*p != 0 && !isSeparator(*p)) continue;
    if (isParentSpelling(component, p)) {
      const bool plainDots = p - component == 2;
      if (*p != 0) start = p + 1;
      else if (!plainDots) start = p;
    }
    if (*p == 0) break;
    component = p + 1;
  }
  // Drives, shares and separator runs may be stacked ("C:\D:\x"), so peel until stable.
  for (;;) {
    const C* s = start;
    if (s[0] != 0 && isDriveMark(s[1])) s += 2;
    s = skipServerShare(s);
    s = skipDotsAndSeparators(s);
    if (s == start) break;
    start = s;
  }
  if (start[0] == '.' && start[1] == '.' && start[2] == 0) start += 2;
  return start;
}

template <class C>
const C* stripInto(const C* name, C* dest, size_t destUnits) {
  const C* part = safePartOf(name);
  if (dest == nullptr || destUnits == 0) return part;
  size_t count = textLength(part);
  if (count > destUnits - 1) count = destUnits - 1;
  memmove(dest, part, count * sizeof(C));
  dest[count] = 0;
  return dest;
}

// Characters from the start of name up to (not including) p.
size_t charsBefore(const char* name, const char* p) {
  size_t count = 0;
  for (const char* q = name; q < p && *q != 0; q = nextChar(q)) count++;
  return count;
}

}  // namespace

bool hasDriveLetter(const char* name) {
  if (name[0] == 0) return false;
  const uint8_t upper = upperOemChar(static_cast<uint8_t>(name[0]));
  return upper >= 'A' && upper <= 'Z' && isDriveMark(name[1]);
}

bool hasWildcards(const char* name, const wchar16* wide) {
  if (wide != nullptr && wide[0] != 0) return wideFindAny(wide, u"*?") != nullptr;
  return name != nullptr && strpbrk(name, "*?") != nullptr;
}

const char* nameStart(const char* name) {
  const char* start = nullptr;
  for (const char* p = name; *p != 0; p = nextChar(p)) {
    if (isSeparator(*p)) start = p + 1;
  }
  if (start != nullptr) return start;
  const bool singleByteFirst = name[0] != 0 && !isLeadByteChar(static_cast<uint8_t>(name[0]));
  return singleByteFirst && isDriveMark(name[1]) ? name + 2 : name;
}

const wchar16* nameStart(const wchar16* name) {
  const wchar16* start = nullptr;
  for (const wchar16* p = name; *p != 0; p++) {
    if (isSeparator(*p)) start = p + 1;
  }
  if (start != nullptr) return start;
  return name[0] != 0 && isDriveMark(name[1]) ? name + 2 : name;
}

const char* lastCharOf(const char* name) {
  const char* last = name;
  for (const char* p = name; *p != 0; p = nextChar(p)) last = p;
  return last;
}

const char* extensionOf(const char* name) { return findLastChar(nameStart(name), '.'); }

bool extensionIs(const char* name, const char* ext) {
  const char* dot = extensionOf(name);
  return dot != nullptr && sameTextNoCase(dot + 1, ext);
}

void copyPathPart(const char* name, char* dest, size_t destSize) {
  copyText(dest, destSize, name, static_cast<size_t>(nameStart(name) - name));
}

void cutNameOff(char* name) {
  char* p = nameStart(name);
  const size_t charsIn = charsBefore(name, p);
  const bool secondIsColon = name[0] != 0 && isDriveMark(*nextChar(name));
  if (charsIn >= 2 && (!secondIsColon || charsIn >= 4)) {
    p[-1] = 0;  // a bare drive prefix fails the colon test, so p follows a separator here
  } else {
    *p = 0;
  }
}

void rootOfPath(const char* name, char* dest, size_t destSize) {
  if (destSize == 0) return;
  if (hasDriveLetter(name)) {
    const char root[4] = {name[0], ':', '\\', 0};
    copyText(dest, destSize, root, 3);
  } else if (name[0] == '\\' && name[1] == '\\') {
    const char* rest = skipServerShare(name);
    if (rest != name) {
      copyText(dest, destSize, name, static_cast<size_t>(rest - name));
    } else if (strchr(name + 2, '\\') != nullptr) {
      copyText(dest, destSize, name);  // "\\server\share": no separator after it
    } else {
      dest[0] = 0;
    }
  } else {
    dest[0] = 0;
  }
}

void fullPathOf(const char* name, char* dest, size_t destSize) {
  char full[kNameSize];
  if (plat::fullPathName(name, full, sizeof(full))) {
    copyText(dest, destSize, full);
  } else if (dest != name) {
    copyText(dest, destSize, name);
  }
}

const char* stripUnsafePrefix(const char* name, char* dest, size_t destSize) {
  return stripInto(name, dest, destSize);
}

const wchar16* stripUnsafePrefix(const wchar16* name, wchar16* dest, size_t destUnits) {
  return stripInto(name, dest, destUnits);
}

bool isCreatableName(const char* name) {
  if (name[0] == 0) return false;
  if (name[1] != 0 && strchr(name + 2, ':') != nullptr) return false;
  for (const char* p = name; *p != 0; p = nextChar(p)) {
    if (static_cast<uint8_t>(*p) < 0x20) return false;
  }
  return strpbrk(name, kRefusedChars) == nullptr;
}

bool hasControlChars(const char* name) {
  for (const char* p = name; *p != 0; p = nextChar(p))
    if (static_cast<uint8_t>(*p) < 0x20) return true;
  return false;
}

bool namesItsOwnFolder(const char* name) {
  int depth = 0;
  for (const char* part = name; *part != 0;) {
    const char* end = part;
    while (*end != 0 && !isSeparator(*end)) end = nextChar(end);
    const size_t length = static_cast<size_t>(end - part);
    if (length == 2 && part[0] == '.' && part[1] == '.') {
      if (depth > 0) depth--;
    } else if (length > 0 && !(length == 1 && part[0] == '.')) {
      depth++;
    }
    part = *end != 0 ? end + 1 : end;
  }
  return depth == 0;
}

void replaceBadChars(char* name, bool fullSet) {
  const char* bad = fullSet ? kRefusedChars : kWildcardChars;
  size_t index = 0;
  for (char* p = name; *p != 0; p = nextChar(p), index++) {
    const uint8_t c = static_cast<uint8_t>(*p);
    if (isLeadByteChar(c) && p[1] != 0) continue;
    if (strchr(bad, c) != nullptr || (fullSet && c < 0x20)) *p = '_';
    if (isDriveMark(c) && index >= 2) *p = '_';
  }
}

char* toBackslashes(char* name, char* dest, size_t destSize) {
  char* target = name;
  if (dest != nullptr) {
    const size_t length = strlen(name);
    if (length >= destSize) {
      if (destSize > 0) dest[0] = 0;
      return dest;
    }
    memmove(dest, name, length + 1);
    target = dest;
  }
  for (char* p = target; *p != 0; p = nextChar(p)) {
    if (*p == '/') *p = '\\';
  }
  return target;
}

uint32_t splitVersionSuffix(char* name, wchar16* wide, bool remove) {
  uint32_t version = 0;
  char* semicolon = findLastChar(name, ';');
  if (semicolon != nullptr) {
    for (const char* d = semicolon + 1; *d >= '0' && *d <= '9'; d++) version = version * 10 + (*d - '0');
    if (remove) *semicolon = 0;
  }
  if (wide != nullptr) {
    wchar16* wideSemicolon = wideFindLast(wide, u';');
    if (wideSemicolon != nullptr) {
      if (version == 0) version = wideToNumber(wideSemicolon + 1);
      if (remove) *wideSemicolon = 0;
    }
  }
  return version;
}
