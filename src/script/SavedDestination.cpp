// SavePath: the folder the user confirmed is remembered under the script's Path value
// and offered again the next time an installer with the same Path runs.
#include <string.h>

#include "platform/Platform.h"
#include "script/ScriptActions.h"
#include "script/SfxSettings.h"

void DestinationValueName(const char* path, char* out, size_t size) {
  if (size == 0) return;
  size_t n = 0;
  for (const char* p = path; *p != 0 && n + 1 < size; p++)
    out[n++] = *p == ':' || *p == '\\' || *p == '/' ? '%' : *p;
  out[n] = 0;
}

void SaveDestination(const char* folder) {
  const SfxSettingsData& settings = SfxSettings();
  if (!settings.savePathEnabled || settings.scriptDestination[0] == 0) return;
  char name[kNameSize];
  DestinationValueName(settings.scriptDestination, name, sizeof name);
  plat::saveRememberedFolder(name, folder);
}

void LoadSavedDestination(char* path) {
  if (!SfxSettings().savePathEnabled) return;
  char name[kNameSize], saved[kNameSize];
  DestinationValueName(path, name, sizeof name);
  if (plat::loadRememberedFolder(name, saved, sizeof saved)) memcpy(path, saved, strlen(saved) + 1);
}
