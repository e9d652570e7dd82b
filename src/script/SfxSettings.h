// Settings of the run, written by the installer script and the command line.
#pragma once

#include "base/Types.h"

struct SfxSettingsData {
  int32_t silentLevel = 0;
  bool silentFromCommandLine = false;
  bool tempMode = false;
  bool keepTempFolder = false;
  // The private folder this run made in temporary mode; empty when it made none. Only
  // this folder is ever removed at exit.
  char tempFolder[kNameSize] = {};
  bool savePathEnabled = false;
  char scriptDestination[kNameSize] = {};
  // From the command line: /d= (wins over the script's Path) and /log=; empty when absent.
  char commandDestination[kNameSize] = {};
  char logFile[kNameSize] = {};
  char* dialogText = nullptr;
  char* licenseText = nullptr;
};

constexpr const char* kTempFolderPrefix = "VokSFX";

// The one instance, alive from start to exit.
SfxSettingsData& SfxSettings();

// The destination the command line asks for, or null. A temporary-mode run keeps its own
// folder: that folder is removed at the end, which must never hit the user's choice.
const char* CommandLineDestination();
