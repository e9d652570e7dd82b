// The libraries of the dialogs: the rich edit controls and the common controls, loaded
// from the system folder (ui/win32/LibraryLoading.cpp says why). The common controls are
// never imported statically for the same reason: the library is not one of the known
// libraries the loader always takes from the system folder.
#include "ui/win32/UiComponents.h"

#include <commctrl.h>

#include "ui/win32/LibraryLoading.h"

namespace {

HMODULE richEdit10 = nullptr;
HMODULE richEdit20 = nullptr;

constexpr DWORD kAllCommonControlClasses = 0x7FF;

typedef void(WINAPI* InitCommonControlsFn)();
typedef BOOL(WINAPI* InitCommonControlsExFn)(const INITCOMMONCONTROLSEX*);

void initCommonControls() {
  HMODULE controls = LoadSystemLibrary("COMCTL32.DLL");
  if (controls == nullptr) return;
  // Ordinal 17 is InitCommonControls, present in every version of the library.
  if (auto init = LookUpFunction<InitCommonControlsFn>(controls, MAKEINTRESOURCEA(17))) init();
  if (auto initEx = LookUpFunction<InitCommonControlsExFn>(controls, "InitCommonControlsEx")) {
    INITCOMMONCONTROLSEX classes = {sizeof classes, kAllCommonControlClasses};
    initEx(&classes);
  }
  // The handle is kept for the life of the process: the library is not imported
  // statically, so freeing it would unload the window procedures of the classes it
  // has just registered.
}

}  // namespace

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

const OSVERSIONINFOA& SystemVersion() {
  static OSVERSIONINFOA info = {};
  if (info.dwOSVersionInfoSize == 0) {
    info.dwOSVersionInfoSize = sizeof info;
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#endif
    if (!GetVersionExA(&info)) info.dwPlatformId = 0;  // unknown: neither 9x nor NT
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
  }
  return info;
}

int WindowsNtMajor() {
  const OSVERSIONINFOA& info = SystemVersion();
  return info.dwPlatformId == VER_PLATFORM_WIN32_NT ? static_cast<int>(info.dwMajorVersion) : 0;
}
