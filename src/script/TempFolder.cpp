// Temporary mode: the extraction goes into a fresh private "VokSFX"+random folder of the
// system's temporary folder, which is deleted at exit once the Setup programs have finished.
#include <stdio.h>
#include <string.h>

#include "base/RunState.h"
#include "fsys/Path.h"
#include "platform/Platform.h"
#include "script/ScriptActions.h"
#include "script/ScriptHost.h"
#include "script/SfxSettings.h"

namespace {

// A new private "VokSFX"+six characters folder below the temporary folder. It is made
// at once, before any question: a folder only named and made later could be made first
// by another account (the temporary folder is shared) and filled with links.
bool makeTempFolder(char* name, size_t size) {
  char base[kNameSize];
  return plat::tempPath(base, sizeof base) &&
         plat::createPrivateFolder(base, kTempFolderPrefix, name, size);
}

// False when the user declined.
bool askStartQuestion(ScriptHost* host, const char* value, const char* field0,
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
  if (host != nullptr && host->askYesNo(text, title)) return true;
  SfxSettings().keepTempFolder = true;
  Process().runState = kRunCancelled;
  if (host != nullptr) host->endDialog(1);
  return false;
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
  const bool made = makeTempFolder(name, sizeof name);
  if (made && host != nullptr) host->setDestination(name);
  if (value[0] != 0 && !SfxSettings().silentFromCommandLine &&
      !askStartQuestion(host, value, field0, field1) && made)
    plat::removeTree(name);  // still empty: nothing was extracted into it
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
