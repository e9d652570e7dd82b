// The installer's registry values: the program-files folder of the system and the
// destinations remembered per script path under HKEY_CURRENT_USER "Software\Ombrix SFX".
#include "platform/win32/Win32Api.h"

namespace plat {

namespace {

const char kStoreKey[] = "Software\\Ombrix SFX";

// A REG_SZ value of an open key, terminated even when the data was not.
bool readText(HKEY key, const char* name, char* dest, size_t destSize) {
  if (destSize < 2) return false;
  DWORD type = 0;
  DWORD size = static_cast<DWORD>(destSize > 1024 ? 1024 : destSize) - 1;
  if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(dest), &size) !=
          ERROR_SUCCESS ||
      type != REG_SZ) {
    dest[0] = 0;
    return false;
  }
  dest[size] = 0;
  return true;
}

}  // namespace

bool programFilesFolder(char* dest, size_t destSize) {
  if (destSize == 0) return false;
  dest[0] = 0;
  HKEY key;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion", 0,
                    KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
    return false;
  const bool ok = readText(key, "ProgramFilesDir", dest, destSize);
  RegCloseKey(key);
  return ok;
}

bool loadRememberedFolder(const char* valueName, char* dest, size_t destSize) {
  HKEY key;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kStoreKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
    return false;
  const bool ok = readText(key, valueName, dest, destSize);
  RegCloseKey(key);
  return ok;
}

bool saveRememberedFolder(const char* valueName, const char* folder) {
  HKEY key;
  DWORD disposition = 0;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, kStoreKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                      KEY_WRITE, nullptr, &key, &disposition) != ERROR_SUCCESS)
    return false;
  const bool ok = RegSetValueExA(key, valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(folder),
                                 static_cast<DWORD>(lstrlenA(folder) + 1)) == ERROR_SUCCESS;
  RegCloseKey(key);
  return ok;
}

}  // namespace plat
