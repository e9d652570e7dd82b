// System libraries loaded by full path from the system folder.
//
// The module is typically started from a download folder, which may hold files the user
// never looked at. Windows searches the program's own folder first for a library loaded
// by bare name, so a planted "riched20.dll" there would run inside the installer, often
// with elevated rights. Libraries the front end loads are therefore named by their full
// path in the system folder, and SetDefaultDllDirectories limits the libraries that system
// code loads by name on our behalf (shell dialogs, rich edit helpers) to the system folder.
// Systems without it still get what they offer: SetDllDirectory puts the system folder in
// the current folder's place in the library search, and safe search mode puts it after the system folders
// for programs searched by name.
#include "ui/win32/LibraryLoading.h"

#include <stdio.h>

namespace {

constexpr DWORD kSearchSystem32 = 0x00000800;  // LOAD_LIBRARY_SEARCH_SYSTEM32

typedef BOOL(WINAPI* SetDefaultDllDirectoriesFn)(DWORD);
typedef BOOL(WINAPI* SetDllDirectoryFn)(const char*);
typedef BOOL(WINAPI* SetSearchPathModeFn)(DWORD);
constexpr DWORD kSafeSearchPermanent = 0x00000001 | 0x00008000;  // BASE_SEARCH_PATH_ENABLE_SAFE_SEARCHMODE | _PERMANENT

FARPROC KernelExport(const char* name) {
  HMODULE kernel = GetModuleHandleA("kernel32.dll");
  return kernel != nullptr ? GetProcAddress(kernel, name) : nullptr;
}

template <typename Fn>
Fn Find(KernelLookup lookup, const char* name) {
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(lookup(name)));
}

}  // namespace

void HardenLibraryLoading() { HardenLibraryLoading(KernelExport); }

void HardenLibraryLoading(KernelLookup lookup) {
  // Present from Windows 8 on, and on 7 and Vista with the update that added it; older
  // systems keep their default search order.
  if (auto setDirs = Find<SetDefaultDllDirectoriesFn>(lookup, "SetDefaultDllDirectories"))
    setDirs(kSearchSystem32);
  // From XP SP1 and Vista on respectively; harmless where the call above already holds.
  // The folder set here takes the current folder's place in the search: the system
  // folder (searched anyway) rather than "", which some implementations take as unset.
  if (auto setDir = Find<SetDllDirectoryFn>(lookup, "SetDllDirectoryA")) {
    char system[MAX_PATH];
    const UINT length = GetSystemDirectoryA(system, MAX_PATH);
    if (length != 0 && length < MAX_PATH) setDir(system);
  }
  if (auto safeMode = Find<SetSearchPathModeFn>(lookup, "SetSearchPathMode"))
    safeMode(kSafeSearchPermanent);
}

HMODULE LoadSystemLibrary(const char* name) {
  char path[MAX_PATH + 64];
  const UINT length = GetSystemDirectoryA(path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return nullptr;
  snprintf(path + length, sizeof path - length, "\\%s", name);
  return LoadLibraryA(path);
}
