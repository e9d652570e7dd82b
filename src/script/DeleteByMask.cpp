// The Delete command: removes old files and folders of the destination before the new
// ones are extracted. The mask is script text: one that reaches outside the current
// folder (a root, a drive, a parent reference, a linked sub-folder) deletes nothing.
#include <stdio.h>
#include <string.h>

#include "fsys/Folders.h"
#include "fsys/Path.h"
#include "platform/Platform.h"
#include "script/ScriptActions.h"

namespace {

// A mask reaches only the current folder and, through no link, the folders below it.
bool maskStaysInside(const char* mask) {
  if (!IsContainedRelativePath(mask)) return false;
  char prefix[kNameSize];
  for (const char* p = mask; *p != 0; p++) {
    if (!isSeparator(*p)) continue;
    const size_t length = static_cast<size_t>(p - mask);
    if (length >= sizeof prefix) return false;
    memcpy(prefix, mask, length);
    prefix[length] = 0;
    if (plat::isLink(prefix)) return false;
  }
  return true;
}

// The current folder is a drive or share root.
bool destinationIsRoot(const char* folder) {
  char root[kNameSize];
  rootOfPath(folder, root, sizeof root);
  return strlen(folder) < 4 || strlen(root) >= strlen(folder);
}

// A file that cannot be deleted (in use) is moved out of the way and removed at the next
// restart where the system offers that.
void moveAside(const char* name) {
  char moved[kNameSize];
  for (int n = 0; n < 100000; n++) {
    if (snprintf(moved, sizeof moved, "%s.%d.tmp", name, n) >= static_cast<int>(sizeof moved))
      return;
    if (plat::getAttributes(moved, nullptr) != plat::kNoAttributes) continue;
    if (plat::moveFile(name, moved)) plat::deleteAtRestart(moved);
    return;
  }
}

}  // namespace

void DeleteByMask(const char* mask) {
  if (!maskStaysInside(mask)) return;
  char folder[kNameSize], pattern[kNameSize];
  if (!plat::currentDirectory(folder, sizeof folder)) return;
  const char* separator = isSeparator(*lastCharOf(folder)) ? "" : "\\";
  if (snprintf(pattern, sizeof pattern, "%s%s%s", folder, separator, mask) >=
      static_cast<int>(sizeof pattern))
    return;
  const bool wildcards = strchr(mask, '*') != nullptr || strchr(mask, '?') != nullptr;

  FolderScan scan;
  setScanMask(&scan, pattern);
  FoundEntry entry;
  while (scanNext(&scan, &entry)) {
    const bool link = plat::isLink(entry.name);
    // A link's attributes belong to what it points to: they are left alone.
    if (!link) plat::setAttributes(entry.name, entry.wideName, 0);
    if (entry.isFolder) {
      if (destinationIsRoot(folder) && wildcards) return;
      plat::removeTree(entry.name);
    }
    if (plat::getAttributes(entry.name, entry.wideName) == plat::kNoAttributes &&
        !plat::isLink(entry.name))
      continue;
    if (plat::deleteFile(entry.name, entry.wideName)) continue;
    moveAside(entry.name);
  }
}
