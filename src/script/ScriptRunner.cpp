// RunScript and the command table: which command acts in which phase, and the commands
// that only change settings (Silent, Overwrite, Text, Title, Path, TempMode, SavePath,
// License). The actions on the system are in ScriptActions.
#include "script/ScriptRunner.h"

#include <stdlib.h>
#include <string.h>

#include "base/ByteArray.h"
#include "base/TextCopy.h"
#include "fsys/Path.h"
#include "platform/Platform.h"
#include "script/ScriptActions.h"
#include "script/ScriptHost.h"
#include "script/ScriptParser.h"
#include "script/SfxSettings.h"
#include "ui/Prompts.h"

namespace {

enum Command {
  kDelete, kText, kTitle, kPath, kSilent, kOverwrite, kSetup, kTempMode, kLicense,
  kPresetup, kExtSign, kShortcut, kSavePath, kCommandCount
};

// Matched without regard to case, first match wins.
const char* const kKeywords[kCommandCount] = {
    "Delete", "Text",     "Title",   "Path",     "Silent",   "Overwrite", "Setup",
    "TempMode", "License", "Presetup", "ExtSign", "Shortcut", "SavePath",
};

// One line of the script as the commands see it.
struct ScriptLine {
  char keyword[kScriptBufferSize];
  char value[kScriptBufferSize];
  bool hasValue;
  char fields[6][kScriptBufferSize];
  const char* next;  // the line after this one: where a text block starts
};

int lookUp(const char* keyword) {
  for (int i = 0; i < kCommandCount; i++)
    if (plat::sameTextNoCase(keyword, kKeywords[i])) return i;
  return -1;
}

void setSilent(const char* value) {
  SfxSettingsData& settings = SfxSettings();
  if (settings.silentLevel == 1) return;  // the command-line switch is never lowered
  settings.silentLevel = value[0] >= '0' && value[0] <= '9' ? value[0] - '0' : 2;
}

void setOverwrite(const char* value) {
  ReplacePolicyData& settings = ReplacePolicy();
  switch (value[0]) {
    case 0:
    case '1': settings.overwriteAll = true; settings.skipExisting = false; break;
    case '0': settings.overwriteAll = false; settings.skipExisting = false; break;
    case '2': settings.overwriteAll = false; settings.skipExisting = true; break;
  }
}

// Texts are joined with "<br>", a line break of the HTML view.
void appendDialogText(const ScriptLine& line) {
  char* block = line.hasValue ? nullptr : ReadTextBlock(line.next);
  const char* text = block != nullptr ? block : line.value;
  char*& dialogText = SfxSettings().dialogText;
  const bool joined = dialogText != nullptr;  // even an empty first text is joined to
  const size_t oldLength = joined ? strlen(dialogText) : 0;
  const size_t newLength = strlen(text);
  dialogText = static_cast<char*>(mustRealloc(dialogText, oldLength + newLength + 5));
  size_t used = oldLength;
  if (joined) {
    memcpy(dialogText + used, "<br>", 4);
    used += 4;
  }
  memcpy(dialogText + used, text, newLength + 1);
  free(block);
}

// The default destination: ".\rest" is relative, a leading separator or a drive is
// taken as written, anything else lies below the program-files folder.
void computePath(const char* value, ScriptHost* host) {
  const char* text = value[0] == '"' ? value + 1 : value;
  char path[kNameSize];
  if (text[0] == '.' && isSeparator(text[1])) {
    copyText(path, sizeof path, text + 2);
  } else if (isSeparator(text[0]) || (text[0] != 0 && text[1] == ':')) {
    copyText(path, sizeof path, text);
  } else {
    char base[kNameSize];
    plat::programFilesFolder(base, sizeof base);
    size_t n = strlen(base);
    if (n > 0 && !isSeparator(*lastCharOf(base)) && n + 1 < sizeof base) {
      base[n++] = '\\';
      base[n] = 0;
    }
    copyText(path, sizeof path, base);
    n = strlen(path);
    copyText(path + n, sizeof path - n, text);
  }
  const size_t length = strlen(path);
  if (length > 0 && path[length - 1] == '"') path[length - 1] = 0;

  SfxSettingsData& settings = SfxSettings();
  copyText(settings.scriptDestination, sizeof settings.scriptDestination, path);
  LoadSavedDestination(path);
  if (host == nullptr) return;
  host->setDestination(path);
  host->addDestinationChoice(settings.scriptDestination);
  if (strcmp(path, settings.scriptDestination) != 0) host->addDestinationChoice(path);
}

void setLicense(const ScriptLine& line, ScriptHost* host) {
  if (line.value[0] != 0 && host != nullptr) host->setTitle(line.value);
  char*& license = SfxSettings().licenseText;
  free(license);
  license = ReadTextBlock(line.next);
}

void tempModeCommand(ScriptLine& line, ScriptHost* host, ScriptPhase phase) {
  SfxSettingsData& settings = SfxSettings();
  if (phase == PhasePrescan) {
    settings.tempMode = true;
    if (settings.silentLevel == 0) settings.silentLevel = 2;
  } else if (phase == PhaseTempFolder) {
    PrepareTempFolder(host, line.value, line.fields[0], line.fields[1]);
  }
}

void carryOut(int command, ScriptLine& line, ScriptHost* host, ScriptPhase phase) {
  switch (command) {
    case kSilent: setSilent(line.value); break;
    case kOverwrite: setOverwrite(line.value); break;
    case kTempMode: tempModeCommand(line, host, phase); break;
    case kSavePath:
      if (phase == PhasePrescan) SfxSettings().savePathEnabled = true;
      break;
    case kText:
      if (phase == PhaseDialog) appendDialogText(line);
      break;
    case kTitle:
      if (phase == PhaseDialog && host != nullptr) host->setTitle(line.value);
      break;
    case kPath:
      if (phase == PhaseDialog) computePath(line.value, host);
      break;
    case kLicense:
      if (phase == PhaseLicense) setLicense(line, host);
      break;
    case kSetup:
      if (phase == PhaseSetup) RunProgram(host, line.value, kSetupProgram);
      break;
    case kPresetup:
      if (phase == PhasePresetup) RunProgram(host, line.value, kPresetupProgram);
      break;
    case kDelete:
      if (phase == PhaseDelete) DeleteByMask(line.value);
      break;
    case kShortcut:
      if (phase == PhaseShortcuts) ShortcutCommand(line.fields);
      break;
    case kExtSign:
      break;
  }
}

}  // namespace

void RunScript(ScriptHost* host, const char* script, ScriptPhase phase) {
  if (script == nullptr) return;
  // About 28 KB of line buffers: kept off the stack of the dialog procedure.
  ScriptLine* line = static_cast<ScriptLine*>(mustAlloc(sizeof(ScriptLine)));
  const char* pos = script;
  while ((pos = ReadScriptLine(pos, line->keyword, line->value, &line->hasValue)) != nullptr) {
    line->next = pos;
    const char* field = line->value;
    for (int i = 0; i < 6; i++) field = SplitField(field, line->fields[i]);
    const int command = lookUp(line->keyword);
    if (command >= 0) carryOut(command, *line, host, phase);
  }
  free(line);
}
