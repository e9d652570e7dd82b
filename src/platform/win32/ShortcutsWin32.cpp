// Shortcuts on Win32: the shell's special folders and shell links written through
// IShellLinkA and IPersistFile.
#include "platform/win32/Win32Api.h"

#include <objbase.h>
#include <shlobj.h>
#include <string.h>

namespace plat {

bool specialFolderPath(int folder, char* dest, size_t destSize) {
  if (destSize < MAX_PATH) return false;
  dest[0] = 0;
  IMalloc* allocator = nullptr;
  if (FAILED(SHGetMalloc(&allocator))) return false;
  LPITEMIDLIST items = nullptr;
  bool ok = false;
  if (SUCCEEDED(SHGetSpecialFolderLocation(nullptr, folder, &items))) {
    ok = SHGetPathFromIDListA(items, dest) != 0;
    allocator->Free(items);
  }
  allocator->Release();
  return ok && dest[0] != 0;
}

const char* shortcutExtension() { return "lnk"; }

static bool saveLink(IShellLinkA* link, const char* linkFile) {
  IPersistFile* file = nullptr;
  if (FAILED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))))
    return false;
  WCHAR wide[MAX_PATH];
  bool ok = MultiByteToWideChar(CP_ACP, 0, linkFile, -1, wide, MAX_PATH) != 0 &&
            SUCCEEDED(file->Save(wide, TRUE));
  file->Release();
  return ok;
}

bool createShortcut(const ShortcutRequest& request) {
  OleInitialize(nullptr);
  IShellLinkA* link = nullptr;
  bool ok = false;
  if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                 reinterpret_cast<void**>(&link)))) {
    link->SetPath(request.target);
    link->SetDescription(request.description);
    if (request.icon != nullptr) link->SetIconLocation(request.icon, 0);
    if (request.arguments != nullptr) link->SetArguments(request.arguments);
    if (request.workFolder != nullptr && request.workFolder[0] != 0)
      link->SetWorkingDirectory(request.workFolder);
    ok = saveLink(link, request.linkFile);
    link->Release();
  }
  OleUninitialize();
  return ok;
}

void notifyFolderChanged(const char* folder) {
  SHChangeNotify(SHCNE_UPDATEDIR, SHCNF_PATHA, folder, nullptr);
}

}  // namespace plat
