// Folder creation and entry look-up: the platform creates and searches, this file builds
// the full names of what was found and walks a path to create its parents.
#include "fsys/Folders.h"

#include <string.h>

#include "base/TextCopy.h"
#include "fsys/Encoding.h"
#include "fsys/FileTimes.h"
#include "fsys/Path.h"

namespace {

// Windows keeps the folder boundaries of the format (backslash only); elsewhere a slash
// in a destination typed by the user is a boundary as well.
#ifdef _WIN32
constexpr bool kSlashIsFolderBoundary = false;
#else
constexpr bool kSlashIsFolderBoundary = true;
#endif

bool isFolderBoundary(int c) { return c == '\\' || (kSlashIsFolderBoundary && c == '/'); }

void appendText(char* dest, size_t destSize, const char* src) {
  const size_t used = strlen(dest);
  copyText(dest + used, destSize - used, src);
}

bool wideSearch(const wchar16* wide) { return wide != nullptr && wide[0] != 0 && plat::useWideApi(); }

// out->name (and wideName) = the folder part of the searched name + the found name.
void fillFoundEntry(const char* name, const wchar16* wide, const plat::FindData& found,
                    FoundEntry* out) {
  bool haveName = false;
  if (wideSearch(wide) && found.wideName[0] != 0) {
    const size_t folderUnits = static_cast<size_t>(nameStart(wide) - wide);
    const size_t maxUnits = static_cast<size_t>(kNameSize) - 1;
    wideCopyN(out->wideName, wide, folderUnits < maxUnits ? folderUnits : maxUnits);
    wideAppend(out->wideName, found.wideName, kNameSize);
    haveName = wideToAnsi(out->wideName, out->name, sizeof(out->name));
    if (isPlainAscii(out->wideName)) out->wideName[0] = 0;
  }
  if (!haveName) {
    copyText(out->name, sizeof(out->name), name, static_cast<size_t>(nameStart(name) - name));
    appendText(out->name, sizeof(out->name), found.name);
    if (isPlainAscii(out->name) || !ansiToWide(out->name, out->wideName, kNameSize)) {
      out->wideName[0] = 0;
    }
  }
  out->size = found.size;
  out->attributes = found.attributes;
  out->isFolder = isFolderAttr(found.attributes);
  out->created = found.created;
  out->accessed = found.accessed;
  out->modified = found.modified;
  copyText(out->shortName, sizeof(out->shortName), found.shortName,
           strnlen(found.shortName, sizeof(found.shortName)));
}

void closeSearch(FolderScan* scan) {
  if (scan->searchHandle != plat::kInvalidFind) plat::findClose(scan->searchHandle);
  scan->searchHandle = plat::kInvalidFind;
}

bool isDotEntry(const char* namePart) {
  return namePart[0] == '.' && (namePart[1] == 0 || (namePart[1] == '.' && namePart[2] == 0));
}

void makeWideParents(const char* name, const wchar16* wide) {
  const size_t narrowLength = strlen(name);
  for (size_t i = 0; i < static_cast<size_t>(kNameSize) && wide[i] != 0; i++) {
    if (i == 0 || !isFolderBoundary(wide[i])) continue;
    wchar16 widePrefix[kNameSize];
    char prefix[kNameSize];
    wideCopyN(widePrefix, wide, i);
    if (i < narrowLength) {
      copyText(prefix, sizeof(prefix), name, i);
    } else if (!wideToAnsi(widePrefix, prefix, sizeof(prefix))) {
      prefix[0] = 0;
    }
    createFolder(prefix, widePrefix, 0);
  }
}

void makeNarrowParents(const char* name) {
  for (const char* p = name; *p != 0 && p - name < kNameSize; p = nextChar(p)) {
    if (p == name || !isFolderBoundary(*p)) continue;
    char prefix[kNameSize];
    copyText(prefix, sizeof(prefix), name, static_cast<size_t>(p - name));
    createFolder(prefix, nullptr, 0);
  }
}

}  // namespace

FolderScan::~FolderScan() { closeSearch(this); }

plat::CreateFolderResult createFolder(const char* name, const wchar16* wide, uint32_t attributes) {
  const plat::CreateFolderResult result = plat::createFolder(name, wide);
  if (result == plat::kFolderCreated) setAttributes(name, wide, attributes);
  return result;
}

void makeParents(const char* name, const wchar16* wide, bool skipLast) {
  const bool wideMode = wide != nullptr && wide[0] != 0;
  if (wideMode) {
    makeWideParents(name, wide);
  } else {
    makeNarrowParents(name);
  }
  if (skipLast || (name[0] == 0 && !wideMode)) return;
  const int last = wideMode ? wide[wideLength(wide) - 1] : *lastCharOf(name);
  if (!isSeparator(last)) createFolder(name, wideMode ? wide : nullptr, 0);
}

bool linkAmongParents(const char* name, const wchar16* wide, size_t from, size_t fromWide, LinkTest isLink) {
  if (wide != nullptr && wide[0] != 0) {
    const size_t units = wideLength(wide);
    for (size_t i = fromWide < units ? fromWide : units; i < static_cast<size_t>(kNameSize) && wide[i] != 0; i++) {
      if (i <= fromWide || !isSeparator(wide[i])) continue;
      wchar16 prefix[kNameSize];
      wideCopyN(prefix, wide, i);
      if (isLink("", prefix)) return true;
    }
    return false;
  }
  const size_t length = strlen(name);
  for (const char* p = name + (from < length ? from : length); *p != 0; p = nextChar(p)) {
    if (static_cast<size_t>(p - name) <= from || !isSeparator(*p)) continue;
    char prefix[kNameSize];
    copyText(prefix, sizeof prefix, name, static_cast<size_t>(p - name));
    if (isLink(prefix, nullptr)) return true;
  }
  return false;
}

bool lookupEntry(const char* name, const wchar16* wide, FoundEntry* out) {
  if (hasWildcards(name, wide)) return false;
  plat::FindData found;
  const plat::FindHandle handle = plat::findFirst(name, wide, &found);
  if (handle == plat::kInvalidFind) return false;
  fillFoundEntry(name, wide, found, out);
  plat::findClose(handle);
  return true;
}

void setScanMask(FolderScan* scan, const char* mask) {
  closeSearch(scan);
  copyText(scan->mask, sizeof(scan->mask), mask);
  if (!ansiToWide(scan->mask, scan->wideMask, kNameSize)) scan->wideMask[0] = 0;
  scan->firstStep = true;
}

bool scanNext(FolderScan* scan, FoundEntry* out) {
  if (scan->mask[0] == 0) return false;
  for (;;) {
    plat::FindData found;
    if (scan->firstStep) {
      scan->searchHandle = plat::findFirst(scan->mask, scan->wideMask, &found);
      if (scan->searchHandle == plat::kInvalidFind) return false;
    } else if (scan->searchHandle == plat::kInvalidFind ||
               !plat::findNext(scan->searchHandle, &found)) {
      return false;
    }
    fillFoundEntry(scan->mask, scan->wideMask, found, out);
    scan->firstStep = false;
    if (!isDotEntry(nameStart(out->name))) return true;
  }
}
