// The options of one extraction run. This program always extracts with full paths ("X"),
// every file ("*"), from its own file, restoring security descriptors. The archive tool
// also tests ("T": decode and check, create nothing) and extracts below a destination.
#pragma once

#include "base/Types.h"
#include "fsys/NameList.h"

struct ExtractOptions {
  ExtractOptions() = default;
  ~ExtractOptions() { secureWipe(password, sizeof password); }
  ExtractOptions(const ExtractOptions&) = delete;
  ExtractOptions& operator=(const ExtractOptions&) = delete;

  void AddArchive(const char* name, const wchar16* wide) { archiveNames.AddName(name, wide); }
  bool NextArchive(wchar16* wide, char* narrow, size_t size) {
    return archiveNames.NextNameInto(wide, narrow, size);
  }

  char command = 0;
  char password[kPasswordSize] = {};
  bool restoreSecurity = false;
  NameList fileMasks;
  NameList archiveNames;
  uint32_t windowSize = 0x400000;
  char destination[kNameSize] = {};         // prefix of every output name; empty here
  wchar16 wideDestination[kNameSize] = {};  // its wide form; empty here
};
