// POSIX files carry neither security descriptors nor named streams of that kind: the
// module passes their blocks over, as on systems outside the NT family.
#include "platform/Platform.h"

namespace plat {

bool hasSecurityAndStreams() { return false; }

TokenHandle openPrivilegeToken() { return kNoToken; }

bool enablePrivilege(TokenHandle, const char*) { return false; }

void closeToken(TokenHandle) {}

bool setFileSecurity(const char*, const wchar16*, uint32_t, const void*) { return false; }

}  // namespace plat
