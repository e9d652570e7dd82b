// System libraries of the dialogs, loaded by full path from the system folder.
//
// The module is typically started from a download folder, which may hold files the user
// never looked at. Windows searches the program's own folder first for a library loaded
// by bare name, so a planted "riched20.dll" there would run inside the installer, often
// with elevated rights. Libraries this file loads are therefore named by their full path
// in the system folder, and SetDefaultDllDirectories limits the libraries that system code
// loads by name on our behalf (shell dialogs, rich edit helpers) to the system folder.
// Systems without it still get what they offer: SetDllDirectory("") takes the current
// folder out of the library search, and safe search mode puts it after the system folders
// for programs searched by name.
// The common controls are never imported statically for the same reason: the library is
// not one of the known libraries the loader always takes from the system folder.
#include "ui/win32/UiComponents.h"

#include <commctrl.h>
#include <stdio.h>

namespace {

HMODULE richEdit10 = nullptr;
HMODULE richEdit20 = nullptr;

constexpr DWORD kSearchSystem32 = 0x00000800;  // LOAD_LIBRARY_SEARCH_SYSTEM32
constexpr DWORD kAllCommonControlClasses = 0x7FF;

typedef BOOL(WINAPI* SetDefaultDllDirectoriesFn)(DWORD);
typedef BOOL(WINAPI* SetDllDirectoryFn)(const char*);
typedef BOOL(WINAPI* SetSearchPathModeFn)(DWORD);
constexpr DWORD kSafeSearchPermanent = 0x00000001 | 0x00008000;  // BASE_SEARCH_PATH_ENABLE_SAFE_SEARCHMODE | _PERMANENT
typedef void(WINAPI* InitCommonControlsFn)();
typedef BOOL(WINAPI* InitCommonControlsExFn)(const INITCOMMONCONTROLSEX*);

template <typename Fn>
Fn lookUp(HMODULE module, const char* name) {
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

void initCommonControls() {
  HMODULE controls = LoadSystemLibrary("COMCTL32.DLL");
  if (controls == nullptr) return;
  // Ordinal 17 is InitCommonControls, present in every version of the library.
  if (auto init = lookUp<InitCommonControlsFn>(controls, MAKEINTRESOURCEA(17))) init();
  if (auto initEx = lookUp<InitCommonControlsExFn>(controls, "InitCommonControlsEx")) {
    INITCOMMONCONTROLSEX classes = {sizeof classes, kAllCommonControlClasses};
    initEx(&classes);
  }
  // The handle is kept for the life of the process: the library is not imported
  // statically, so freeing it would unload the window procedures of the classes it
  // has just registered.
}

}  // namespace

void HardenLibraryLoading() {
  HMODULE kernel = GetModuleHandleA("kernel32.dll");
  if (kernel == nullptr) return;
  // Present from Windows 8 on, and on 7 and Vista with the update that added it; older
  // systems keep their default search order.
  if (auto setDirs = lookUp<SetDefaultDllDirectoriesFn>(kernel, "SetDefaultDllDirectories"))
    setDirs(kSearchSystem32);
  // From XP SP1 and Vista on respectively; harmless where the call above already holds.
  if (auto setDir = lookUp<SetDllDirectoryFn>(kernel, "SetDllDirectoryA")) setDir("");
  if (auto safeMode = lookUp<SetSearchPathModeFn>(kernel, "SetSearchPathMode"))
    safeMode(kSafeSearchPermanent);
}

HMODULE LoadSystemLibrary(const char* name) {
  char path[MAX_PATH + 64];
  const UINT length = GetSystemDirectoryA(path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return nullptr;
  snprintf(path + length, sizeof path - length, "\\%s", name);
  return LoadLibraryA(path);
}

void InitUiComponents() {
  richEdit10 = LoadSystemLibrary("riched32.dll");
  richEdit20 = LoadSystemLibrary("riched20.dll");
  initCommonControls();
}

void FreeUiComponents() {
  if (richEdit10) FreeLibrary(richEdit10);
  if (richEdit20) FreeLibrary(richEdit20);
  richEdit10 = richEdit20 = nullptr;
}

int WindowsNtMajor() {
  static bool known = false;
  static int major = 0;
  if (!known) {
    OSVERSIONINFOA info = {};
    info.dwOSVersionInfoSize = sizeof info;
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#endif
    if (GetVersionExA(&info) && info.dwPlatformId == VER_PLATFORM_WIN32_NT)
      major = static_cast<int>(info.dwMajorVersion);
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
    known = true;
  }
  return major;
}
