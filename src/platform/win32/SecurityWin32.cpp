// Security descriptors on files and folders, and the privileges that setting them may
// need: the owner of another account needs "SeRestorePrivilege", the audit list
// "SeSecurityPrivilege".
#include "platform/win32/Win32Api.h"

namespace plat {

bool hasSecurityAndStreams() { return useWideApi(); }

TokenHandle openPrivilegeToken() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES, &token)) return kNoToken;
  return reinterpret_cast<TokenHandle>(token);
}

bool enablePrivilege(TokenHandle token, const char* privilege) {
  TOKEN_PRIVILEGES wanted = {};
  wanted.PrivilegeCount = 1;
  wanted.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
  if (!LookupPrivilegeValueA(nullptr, privilege, &wanted.Privileges[0].Luid)) return false;
  if (!AdjustTokenPrivileges(reinterpret_cast<HANDLE>(token), FALSE, &wanted, 0, nullptr, nullptr))
    return false;
  // The call succeeds for a privilege the account does not hold; only the last error
  // (ERROR_NOT_ALL_ASSIGNED) tells.
  return GetLastError() == ERROR_SUCCESS;
}

void closeToken(TokenHandle token) {
  if (token != kNoToken) CloseHandle(reinterpret_cast<HANDLE>(token));
}

bool setFileSecurity(const char* name, const wchar16* wide, uint32_t information,
                     const void* descriptor) {
  // The system does not change the descriptor; the signature just lacks the const.
  PSECURITY_DESCRIPTOR sd = const_cast<void*>(descriptor);
  return (takeWidePath(wide) ? SetFileSecurityW(asWin(wide), information, sd)
                             : SetFileSecurityA(name, information, sd)) != 0;
}

}  // namespace plat
