// Temporary mode: the extraction goes into a fresh private "VokSFX"+random folder of the
// system's temporary folder, which is deleted at exit once the Setup programs have finished.
#include <stdio.h>
#include <string.h>

#include "base/ExitStatus.h"
#include "base/RunState.h"
#include "base/TextCopy.h"
#include "fsys/Path.h"
#include "platform/Platform.h"
#include "script/ScriptActions.h"
#include "script/ScriptHost.h"
#include "script/SfxSettings.h"
#include "ui/Reports.h"
#include "ui/Text.h"

namespace {

// A new private "VokSFX"+six characters folder below the temporary folder. It is made
// at once, before any question: a folder only named and made later could be made first
// by another account (the temporary folder is shared) and filled with links.
bool makeTempFolder(char* name, size_t size) {
  char base[kNameSize] = {};
  if (plat::tempPath(base, sizeof base) && plat::createPrivateFolder(base, kTempFolderPrefix, name, size))
    return true;
  copyText(name, size, base);
  const size_t used = strlen(name);
  copyText(name + used, size - used, kTempFolderPrefix);
  return false;
}

// Without its private folder the run has nowhere safe to extract: the folder it was
// started from is the user's, and would be filled (and its files replaced) instead.
void stopWithoutFolder(ScriptHost* host, const char* name) {
  ReportError(LoadText(kTextCannotCreateFolder), name);
  SetCode(ExitCreateFailed);
  SfxSettings().keepTempFolder = true;
  Process().runState = kRunCancelled;
  if (host != nullptr) host->endDialog(1);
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
  if (!makeTempFolder(name, sizeof name)) {
    stopWithoutFolder(host, name);
    return;
  }
  copyText(SfxSettings().tempFolder, kNameSize, name);
  if (host != nullptr) host->setDestination(name);
  if (value[0] != 0 && !SfxSettings().silentFromCommandLine && !askStartQuestion(host, value, field0, field1)) {
    plat::removeTree(name);  // still empty: nothing was extracted into it
    SfxSettings().tempFolder[0] = 0;
  }
}

// Only the folder this run made, and only while it is still the current folder (its name
// part, six unforeseeable characters included, is compared: the system may report the
// current folder through another path, such as a temporary folder reached by a link).
void RemoveTempFolder() {
  const SfxSettingsData& settings = SfxSettings();
  if (settings.keepTempFolder || settings.tempFolder[0] == 0) return;
  char current[kNameSize];
  if (!plat::currentDirectory(current, sizeof current)) return;
  if (strcmp(nameStart(current), nameStart(settings.tempFolder)) != 0) return;
  if (!plat::setCurrentDirectory("..")) return;
  plat::removeTree(settings.tempFolder);
}
