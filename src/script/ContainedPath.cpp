// The test that keeps names from the script below the folder they are taken in.
#include "fsys/Path.h"
#include "script/ScriptActions.h"

namespace {

// Dots and blanks with two dots or more: the parent folder in any spelling the system
// folds into "..".
bool isParentComponent(const char* start, const char* end) {
  int dots = 0;
  for (const char* p = start; p < end; p++) {
    if (*p == '.')
      dots++;
    else if (*p != ' ')
      return false;
  }
  return dots >= 2;
}

}  // namespace

bool IsContainedRelativePath(const char* path) {
  if (path[0] == 0 || isSeparator(path[0]) || path[1] == ':') return false;
  const char* start = path;
  for (const char* p = path;; p++) {
    if (*p != 0 && !isSeparator(*p)) continue;
    if (isParentComponent(start, p)) return false;
    if (*p == 0) return true;
    start = p + 1;
  }
}
