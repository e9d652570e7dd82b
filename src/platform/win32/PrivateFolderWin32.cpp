// A private folder on Win32: CreateDirectory with a security descriptor that grants the
// current account alone full access (inherited by what is made inside, nothing inherited
// from the parent), under a name of six random characters. A name that exists already
// makes CreateDirectory fail, so a folder planted by someone else is never taken. Where
// the system has no security (the Windows 95 family) the folder is made plainly.
#include "platform/win32/Win32Api.h"

#include <stdio.h>
#include <string.h>

namespace plat {
namespace {

// Random bytes from the system's generator where it has one, else from counters that
// differ from run to run (the name then is only hard to guess, which the exclusive
// creation makes enough).
void randomBytes(uint8_t* out, ULONG size) {
  typedef BOOLEAN(WINAPI * GenRandom)(PVOID, ULONG);
  HMODULE advapi = GetModuleHandleA("advapi32.dll");
  GenRandom generate = advapi ? reinterpret_cast<GenRandom>(
                                    reinterpret_cast<void*>(GetProcAddress(advapi, "SystemFunction036")))
                              : nullptr;
  if (generate != nullptr && generate(out, size)) return;
  LARGE_INTEGER counter;
  QueryPerformanceCounter(&counter);
  uint32_t x = uint32_t(counter.QuadPart) ^ GetTickCount() ^ (GetCurrentProcessId() << 16);
  for (ULONG i = 0; i < size; i++) {
    x = x * 1103515245u + 12345u;
    out[i] = uint8_t(x >> 24);
  }
}

// An owner-only security descriptor in caller-provided storage; false where the system
// offers no security.
struct OwnerOnly {
  SECURITY_DESCRIPTOR descriptor;
  uint8_t user[256];
  uint8_t acl[512];

  bool build() {
    HANDLE token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
    DWORD size = 0;
    const bool got = GetTokenInformation(token, TokenUser, user, sizeof user, &size) != 0;
    CloseHandle(token);
    if (!got) return false;
    PSID sid = reinterpret_cast<TOKEN_USER*>(user)->User.Sid;
    PACL list = reinterpret_cast<PACL>(acl);
    if (!InitializeAcl(list, sizeof acl, ACL_REVISION) ||
        !AddAccessAllowedAce(list, ACL_REVISION, FILE_ALL_ACCESS, sid))
      return false;
    void* ace = nullptr;
    if (!GetAce(list, 0, &ace)) return false;
    static_cast<ACE_HEADER*>(ace)->AceFlags = OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE;
    if (!InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) ||
        !SetSecurityDescriptorDacl(&descriptor, TRUE, list, FALSE))
      return false;
    // Protected: the parent's inheritable entries (a shared temporary folder's) stay out.
    typedef BOOL(WINAPI * SetControl)(PSECURITY_DESCRIPTOR, SECURITY_DESCRIPTOR_CONTROL,
                                      SECURITY_DESCRIPTOR_CONTROL);
    SetControl setControl = reinterpret_cast<SetControl>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA("advapi32.dll"), "SetSecurityDescriptorControl")));
    return setControl != nullptr && setControl(&descriptor, SE_DACL_PROTECTED, SE_DACL_PROTECTED);
  }
};

}  // namespace

bool createPrivateFolder(const char* parent, const char* prefix, char* dest, size_t destSize) {
  static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  const size_t length = strlen(parent);
  const bool separated = length > 0 && (parent[length - 1] == '\\' || parent[length - 1] == '/');
  OwnerOnly security;
  SECURITY_ATTRIBUTES attributes = {sizeof attributes, nullptr, FALSE};
  const bool secured = useWideApi();
  if (secured) {
    if (!security.build()) return false;  // never a folder others could enter
    attributes.lpSecurityDescriptor = &security.descriptor;
  }
  for (int attempt = 0; attempt < 100; attempt++) {
    uint8_t random[6];
    randomBytes(random, sizeof random);
    char leaf[7];
    for (int i = 0; i < 6; i++) leaf[i] = kChars[random[i] % (sizeof kChars - 1)];
    leaf[6] = 0;
    const int n = snprintf(dest, destSize, "%s%s%s%s", parent, separated ? "" : "\\", prefix, leaf);
    if (n < 0 || size_t(n) >= destSize) return false;
    if (CreateDirectoryA(dest, secured ? &attributes : nullptr)) return true;
    if (GetLastError() != ERROR_ALREADY_EXISTS) return false;
  }
  return false;
}

}  // namespace plat
