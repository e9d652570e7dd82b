#include "script/SfxSettings.h"

SfxSettingsData& SfxSettings() {
  static SfxSettingsData settings;
  return settings;
}
