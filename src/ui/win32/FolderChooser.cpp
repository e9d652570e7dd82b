// Folder browser and autocompletion through the shell; both are simply absent where the
// shell lacks them.
#include "ui/win32/FolderChooser.h"

#include <shlobj.h>

#include "ui/win32/UiComponents.h"

namespace {

constexpr UINT kBrowseFlags = 0x41;  // BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE
constexpr DWORD kAutoCompleteFileSystem = 0x10;  // SHACF_FILESYSTEM

typedef HRESULT(WINAPI* SHAutoCompleteFn)(HWND, DWORD);

// Looked up only when the shell has already loaded the library; tried again next time.
SHAutoCompleteFn autoCompleteFunction() {
  static SHAutoCompleteFn function = nullptr;
  if (function == nullptr) {
    if (HMODULE shlwapi = GetModuleHandleA("shlwapi.dll"))
      function = reinterpret_cast<SHAutoCompleteFn>(
          reinterpret_cast<void*>(GetProcAddress(shlwapi, "SHAutoComplete")));
  }
  return function;
}

}  // namespace

bool ChooseFolder(HWND owner, const char* title, char* path) {
  IMalloc* allocator = nullptr;
  if (FAILED(SHGetMalloc(&allocator)) || allocator == nullptr) return false;
  char displayName[MAX_PATH] = {};
  BROWSEINFOA info = {};
  info.hwndOwner = owner;
  info.pszDisplayName = displayName;
  info.lpszTitle = title;
  info.ulFlags = kBrowseFlags;
  bool chosen = false;
  if (LPITEMIDLIST list = SHBrowseForFolderA(&info)) {
    chosen = SHGetPathFromIDListA(list, path) != FALSE;
    allocator->Free(list);
  }
  allocator->Release();
  return chosen;
}

void EnableAutoComplete(HWND window) {
  if (WindowsNtMajor() < 5 || window == nullptr) return;
  SHAutoCompleteFn autoComplete = autoCompleteFunction();
  if (autoComplete == nullptr) return;
  char className[16] = {};
  GetClassNameA(window, className, sizeof className);
  HWND edit = lstrcmpiA(className, "EDIT") == 0 ? window
                                                : FindWindowExA(window, nullptr, "EDIT", nullptr);
  if (edit) autoComplete(edit, kAutoCompleteFileSystem);
}
