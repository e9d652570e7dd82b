#include "script/SfxSettings.h"

SfxSettingsData& SfxSettings() {
  static SfxSettingsData settings;
  return settings;
}

const char* CommandLineDestination() {
  const SfxSettingsData& settings = SfxSettings();
  if (settings.tempMode || settings.commandDestination[0] == 0) return nullptr;
  return settings.commandDestination;
}
