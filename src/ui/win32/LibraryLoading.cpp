// System libraries loaded by full path from the system folder.
//
// The module is typically started from a download folder, which may hold files the user
// never looked at. Windows searches the program's own folder first for a library loaded
// by bare name, so a planted "riched20.dll" there would run inside the installer, often
// with elevated rights. Libraries the front end loads are therefore named by their full
// path in the system folder, and SetDefaultDllDirectories limits the libraries that system
// code loads by name on our behalf (shell dialogs, rich edit helpers) to the system folder.
// Systems without it still get what they offer: SetDllDirectory("") takes the current
// folder out of the library search, and safe search mode puts it after the system folders
// for programs searched by name.
#include "ui/win32/LibraryLoading.h"

#include <stdio.h>

namespace {

constexpr DWORD kSearchSystem32 = 0x00000800;  // LOAD_LIBRARY_SEARCH_SYSTEM32

typedef BOOL(WINAPI* SetDefaultDllDirectoriesFn)(DWORD);
typedef BOOL(WINAPI* SetDllDirectoryFn)(const char*);
typedef BOOL(WINAPI* SetSearchPathModeFn)(DWORD);
constexpr DWORD kSafeSearchPermanent = 0x00000001 | 0x00008000;  // BASE_SEARCH_PATH_ENABLE_SAFE_SEARCHMODE | _PERMANENT

}  // namespace

void HardenLibraryLoading() {
  HMODULE kernel = GetModuleHandleA("kernel32.dll");
  if (kernel == nullptr) return;
  // Present from Windows 8 on, and on 7 and Vista with the update that added it; older
  // systems keep their default search order.
  if (auto setDirs = LookUpFunction<SetDefaultDllDirectoriesFn>(kernel, "SetDefaultDllDirectories"))
    setDirs(kSearchSystem32);
  // From XP SP1 and Vista on respectively; harmless where the call above already holds.
  if (auto setDir = LookUpFunction<SetDllDirectoryFn>(kernel, "SetDllDirectoryA")) setDir("");
  if (auto safeMode = LookUpFunction<SetSearchPathModeFn>(kernel, "SetSearchPathMode"))
    safeMode(kSafeSearchPermanent);
}

HMODULE LoadSystemLibrary(const char* name) {
  char path[MAX_PATH + 64];
  const UINT length = GetSystemDirectoryA(path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return nullptr;
  snprintf(path + length, sizeof path - length, "\\%s", name);
  return LoadLibraryA(path);
}
