// Folder creation (one folder, or every missing folder on the way to a name) and the
// look-up of existing entries by name or by mask. Every operation takes a narrow name and
// an optional wide one; the platform uses the wide one when it is not empty.
#pragma once

#include "base/Types.h"
#include "platform/Platform.h"

// One entry found by a look-up or a scan step.
struct FoundEntry {
  char name[kNameSize];          // folder part of the searched name + the found name
  wchar16 wideName[kNameSize];   // the same in UTF-16; empty when name is plain ASCII
  uint64_t size;
  uint32_t attributes;
  bool isFolder;
  char shortName[16];            // the system's 8.3 alias, empty when none
  FileTime created, accessed, modified;  // UTC, as the system reports them
};

// A walk over the entries that match a mask. The search handle is closed when the scan
// ends (or gets a new mask).
struct FolderScan {
  char mask[kNameSize] = {};
  wchar16 wideMask[kNameSize] = {};
  bool firstStep = true;
  plat::FindHandle searchHandle = plat::kInvalidFind;

  FolderScan() = default;
  ~FolderScan();
  FolderScan(const FolderScan&) = delete;
  FolderScan& operator=(const FolderScan&) = delete;
};

// kFolderCreated (and the attributes set), kFolderParentMissing, or kFolderFailed (also
// when the folder exists already).
plat::CreateFolderResult createFolder(const char* name, const wchar16* wide, uint32_t attributes);
// Creates every folder on the way to name, one per backslash (and, outside Windows, per
// slash, since destinations typed by users use it); then the whole name unless skipLast
// or it ends with a separator. Failures are ignored: folders may exist already.
void makeParents(const char* name, const wchar16* wide, bool skipLast);
// True when a folder on the way to name, after its first `from` characters (or, with a
// wide name, `fromWide` units: the destination, which is the user's to choose), is a
// link: a symbolic link, junction or other reparse point that would carry the output
// elsewhere. Both separators count (the system takes both). The last part is not asked
// about. isLink is the system's test; tests pass their own.
typedef bool (*LinkTest)(const char* name, const wchar16* wide);
bool linkAmongParents(const char* name, const wchar16* wide, size_t from, size_t fromWide = 0,
                      LinkTest isLink = plat::isLink);
// False for a name with wildcards (without asking the system) and for a missing entry.
// The system also finds an entry by its short alias, so out->name may differ from name.
bool lookupEntry(const char* name, const wchar16* wide, FoundEntry* out);

void setScanMask(FolderScan* scan, const char* mask);
// The next entry matching the mask, never "." or ".."; false when there is none.
bool scanNext(FolderScan* scan, FoundEntry* out);
