// Folders on Win32: creation, folder times through a backup-semantics handle, and name
// searches with FindFirstFile/FindNextFile on the narrow or the wide path.
#include <string.h>

#include "base/TextCopy.h"
#include "platform/win32/Win32Api.h"

namespace plat {

CreateFolderResult createFolder(const char* name, const wchar16* wide) {
  const BOOL ok = takeWidePath(wide) ? CreateDirectoryW(asWin(wide), nullptr)
                                     : CreateDirectoryA(name, nullptr);
  if (ok) return kFolderCreated;
  const DWORD error = GetLastError();
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? kFolderParentMissing
                                                                        : kFolderFailed;
}

bool setFolderTimes(const char* name, const FileTime* created, const FileTime* accessed,
                    const FileTime* modified) {
  // Only the NT family opens a folder as a handle (backup semantics).
  if (!useWideApi()) return false;
  // A junction or symbolic link is opened itself: its target's times stay.
  HANDLE h = CreateFileA(name, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  const bool ok = setFileTimes(fromHandle(h), created, accessed, modified);
  CloseHandle(h);
  return ok;
}

// A search remembers which family of functions started it, so that the next step uses
// the same one.
struct SearchRecord {
  HANDLE handle;
  bool wide;
};

static void toAnsiOrEmpty(const wchar_t* src, char* dest, size_t destSize) {
  wideToAnsi(reinterpret_cast<const wchar16*>(src), dest, destSize);  // empty on failure
}

template <typename FindDataT>
static void fillCommon(const FindDataT& found, FindData* out) {
  out->size = (static_cast<uint64_t>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
  out->attributes = found.dwFileAttributes;
  out->created = fromFiletime(found.ftCreationTime);
  out->accessed = fromFiletime(found.ftLastAccessTime);
  out->modified = fromFiletime(found.ftLastWriteTime);
}

static void fill(const WIN32_FIND_DATAW& found, FindData* out) {
  static_assert(sizeof(found.cFileName) / sizeof(found.cFileName[0]) <= kNameSize,
                "a found name fits the wide field");
  memcpy(out->wideName, found.cFileName, sizeof(found.cFileName));
  out->wideName[kNameSize - 1] = 0;
  toAnsiOrEmpty(found.cFileName, out->name, sizeof(out->name));
  toAnsiOrEmpty(found.cAlternateFileName, out->shortName, sizeof(out->shortName));
  fillCommon(found, out);
}

static void fill(const WIN32_FIND_DATAA& found, FindData* out) {
  copyText(out->name, sizeof out->name, found.cFileName, sizeof found.cFileName);
  out->wideName[0] = 0;
  copyText(out->shortName, sizeof out->shortName, found.cAlternateFileName,
           sizeof found.cAlternateFileName);
  fillCommon(found, out);
}

// The "." and ".." entries of a folder scan name no real entry.
template <typename CharT>
static bool isDotEntry(const CharT* name) {
  return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
}

static bool nextFound(HANDLE h, WIN32_FIND_DATAW* found) { return FindNextFileW(h, found) != 0; }
static bool nextFound(HANDLE h, WIN32_FIND_DATAA* found) { return FindNextFileA(h, found) != 0; }

// Steps past dot entries; false when the search has nothing else.
template <typename FindDataT>
static bool skipDotEntries(HANDLE h, FindDataT* found) {
  while (isDotEntry(found->cFileName)) {
    if (!nextFound(h, found)) return false;
  }
  return true;
}

static FindHandle startSearch(HANDLE h, bool wide) {
  SearchRecord* record =
      static_cast<SearchRecord*>(HeapAlloc(GetProcessHeap(), 0, sizeof(SearchRecord)));
  if (!record) {
    FindClose(h);
    return kInvalidFind;
  }
  record->handle = h;
  record->wide = wide;
  return reinterpret_cast<FindHandle>(record);
}

template <typename FindDataT>
static FindHandle finishFirst(HANDLE h, FindDataT* found, bool wide, FindData* out) {
  if (h == INVALID_HANDLE_VALUE) return kInvalidFind;
  if (!skipDotEntries(h, found)) {
    FindClose(h);
    return kInvalidFind;
  }
  fill(*found, out);
  return startSearch(h, wide);
}

FindHandle findFirst(const char* pattern, const wchar16* widePattern, FindData* out) {
  if (takeWidePath(widePattern)) {
    WIN32_FIND_DATAW found;
    return finishFirst(FindFirstFileW(asWin(widePattern), &found), &found, true, out);
  }
  WIN32_FIND_DATAA found;
  return finishFirst(FindFirstFileA(pattern, &found), &found, false, out);
}

template <typename FindDataT>
static bool step(HANDLE h, FindData* out) {
  FindDataT found;
  if (!nextFound(h, &found) || !skipDotEntries(h, &found)) return false;
  fill(found, out);
  return true;
}

bool findNext(FindHandle h, FindData* out) {
  if (h == kInvalidFind) return false;
  const SearchRecord* record = reinterpret_cast<const SearchRecord*>(h);
  return record->wide ? step<WIN32_FIND_DATAW>(record->handle, out)
                      : step<WIN32_FIND_DATAA>(record->handle, out);
}

void findClose(FindHandle h) {
  if (h == kInvalidFind) return;
  SearchRecord* record = reinterpret_cast<SearchRecord*>(h);
  FindClose(record->handle);
  HeapFree(GetProcessHeap(), 0, record);
}

}  // namespace plat
