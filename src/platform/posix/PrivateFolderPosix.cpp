// A private folder on POSIX: mkdtemp makes it in one step with mode 0700 and a name no
// other account can foresee or have made first.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "platform/posix/PosixCommon.h"

namespace plat {

bool createPrivateFolder(const char* parent, const char* prefix, char* dest, size_t destSize) {
  const size_t length = strlen(parent);
  const bool separated = length > 0 && (parent[length - 1] == '/' || parent[length - 1] == '\\');
  char name[kNameSize];
  const int n = snprintf(name, sizeof name, "%s%s%sXXXXXX", parent, separated ? "" : "/", prefix);
  if (n < 0 || size_t(n) >= sizeof name || size_t(n) >= destSize) return false;
  posix::NativePath path;
  if (!posix::toNativePath(name, nullptr, &path) || mkdtemp(path.text) == nullptr) return false;
  // The six characters mkdtemp chose end both names.
  memcpy(name + n - 6, path.text + strlen(path.text) - 6, 6);
  memcpy(dest, name, size_t(n) + 1);
  return true;
}

}  // namespace plat
