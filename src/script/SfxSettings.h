// Settings of the run, written by the installer script and the command line.
#pragma once

#include "base/Types.h"

struct SfxSettingsData {
  int32_t silentLevel = 0;
  bool silentFromCommandLine = false;
  bool overwriteAll = false;
  bool skipExisting = false;
  bool tempMode = false;
  bool keepTempFolder = false;
  bool savePathEnabled = false;
  char scriptDestination[kNameSize] = {};
  char* dialogText = nullptr;
  char* licenseText = nullptr;
};

constexpr const char* kTempFolderPrefix = "VokSFX";

// The one instance, alive from start to exit.
SfxSettingsData& SfxSettings();
