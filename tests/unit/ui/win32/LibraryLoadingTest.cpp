// Libraries planted in the current folder (a download folder, typically) must not be found
// by bare name once the front end has hardened the search, on systems with and without
// SetDefaultDllDirectories. The search settings are process-wide and cannot all be undone,
// so the older system is played first, then the current one.
#include "ui/win32/LibraryLoading.h"

#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "support/TempFolder.h"

namespace {

constexpr char kPlanted[] = "vok-planted-copy.dll";

// The test program's own folder holds the library the build made (under another name, so
// the program folder, always searched first, cannot supply the bare name tried here).
std::string BuiltPlantedLibrary() {
  char path[MAX_PATH];
  DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string name(path, length);
  return name.substr(0, name.find_last_of("\\/") + 1) + "vok-planted.dll";
}

bool LoadsByBareName() {
  HMODULE module = LoadLibraryA(kPlanted);
  if (module == nullptr) return false;
  FreeLibrary(module);
  return true;
}

FARPROC WithoutDefaultDirectories(const char* name) {
  if (strcmp(name, "SetDefaultDllDirectories") == 0) return nullptr;
  return GetProcAddress(GetModuleHandleA("kernel32.dll"), name);
}

TEST(LibraryLoading, APlantedLibraryIsNotFoundInTheCurrentFolder) {
  TempFolder temp;
  ASSERT_TRUE(CopyFileA(BuiltPlantedLibrary().c_str(), temp.name(kPlanted).c_str(), FALSE));
  FolderGuard inside(temp.path());
  ASSERT_TRUE(inside.ok());
  ASSERT_TRUE(LoadsByBareName()) << "the default search does look in the current folder";

  HardenLibraryLoading(WithoutDefaultDirectories);  // a system before the call existed
  EXPECT_FALSE(LoadsByBareName());

  SetDllDirectoryA(nullptr);  // the fallback's own setting back to the default
  HardenLibraryLoading();
  EXPECT_FALSE(LoadsByBareName());
  EXPECT_NE(LoadSystemLibrary("comctl32.dll"), nullptr);
}

}  // namespace
