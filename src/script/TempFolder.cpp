// Temporary mode: the extraction goes into a fresh "VokSFX"+number folder of the system's
// temporary folder, which is deleted at exit once the Setup programs have finished.
#include <stdio.h>
#include <string.h>

#include "fsys/Path.h"
#include "platform/Platform.h"
#include "run/RunState.h"
#include "script/ScriptActions.h"
#include "script/ScriptHost.h"
#include "script/SfxSettings.h"

namespace {

// The first "VokSFX"+n below the temporary folder that does not exist yet.
bool freeTempName(char* name, size_t size) {
  char base[kNameSize];
  if (!plat::tempPath(base, sizeof base)) return false;
  size_t n = strlen(base);
  if (n > 0 && !isSeparator(*lastCharOf(base)) && n + 1 < sizeof base) {
    base[n++] = '\\';
    base[n] = 0;
  }
  for (unsigned number = 0; number < 1000000; number++) {
    if (snprintf(name, size, "%s%s%u", base, kTempFolderPrefix, number) >= static_cast<int>(size))
      return false;
    if (plat::getAttributes(name, nullptr) == plat::kNoAttributes) return true;
  }
  return false;
}

void askStartQuestion(ScriptHost* host, const char* value, const char* field0,
                      const char* field1) {
  char cut[kScriptBufferSize];
  snprintf(cut, sizeof cut, "%s", value);
  const char* title = "";
  const char* question = cut;
  if (strchr(cut, ',') == nullptr) {
    char* at = strchr(cut, '@');
    if (at != nullptr) {
      *at = 0;
      title = at + 1;
    }
  }
  if (title[0] == 0) {
    question = field0;
    title = field1;
  }
  char text[kScriptBufferSize];
  UnescapeQuestion(question, text, sizeof text);
  if (host != nullptr && host->askYesNo(text, title)) return;
  SfxSettings().keepTempFolder = true;
  Process().runState = kRunCancelled;
  if (host != nullptr) host->endDialog(1);
}

}  // namespace

void UnescapeQuestion(const char* question, char* out, size_t size) {
  size_t used = 0;
  for (const char* p = question; *p != 0 && used + 1 < size; p++) {
    if (p[0] == '\\' && p[1] == '\\') {
      out[used++] = '\\';
      p++;
    } else if (p[0] == '\\' && p[1] == 'n') {
      out[used++] = '\n';
      p++;
    } else {
      out[used++] = *p;
    }
  }
  out[used] = 0;
}

void PrepareTempFolder(ScriptHost* host, const char* value, const char* field0,
                       const char* field1) {
  char name[kNameSize];
  if (freeTempName(name, sizeof name) && host != nullptr) host->setDestination(name);
  if (value[0] != 0 && !SfxSettings().silentFromCommandLine)
    askStartQuestion(host, value, field0, field1);
}

void RemoveTempFolder() {
  if (SfxSettings().keepTempFolder) return;
  char folder[kNameSize];
  if (!plat::currentDirectory(folder, sizeof folder)) return;
  // Only a folder of our own making is removed: the current folder must still be one.
  const size_t prefixLength = strlen(kTempFolderPrefix);
  if (strlen(nameStart(folder)) < prefixLength ||
      !plat::sameTextNoCase(nameStart(folder), kTempFolderPrefix, static_cast<int>(prefixLength)))
    return;
  if (!plat::setCurrentDirectory("..")) return;
  plat::removeTree(folder);
}
