// The Shortcut command: a link to an extracted file on the desktop, in the programs or
// start menu or in the startup folder, optionally in a sub-folder there. The sub-folder
// and the link's name come from the script and stay below the chosen location.
#include <stdio.h>
#include <string.h>

#include "base/TextCopy.h"
#include "fsys/Folders.h"
#include "fsys/Path.h"
#include "platform/Platform.h"
#include "script/ScriptActions.h"

namespace {

bool exists(const char* name) { return plat::getAttributes(name, nullptr) != plat::kNoAttributes; }

int locationOf(const char* field) {
  switch (plat::upperAnsiByte(static_cast<uint8_t>(field[0]))) {
    case 'P': return plat::kFolderPrograms;
    case 'S': return plat::kFolderStartMenu;
    case 'T': return plat::kFolderStartup;
  }
  return plat::kFolderDesktop;
}

// The target and its arguments: a quoted target, an existing name, or the longest
// existing name before a blank (or a switch) followed by its arguments.
void splitTarget(const char* field, char* target, char* arguments) {
  arguments[0] = 0;
  if (field[0] == '"') {
    const char* close = strchr(field + 1, '"');
    if (close == nullptr) {
      copyText(target, kNameSize, field + 1);
      return;
    }
    copyText(target, kNameSize, field + 1, static_cast<size_t>(close - field - 1));
    copyText(arguments, kScriptBufferSize, close + 1);
    return;
  }
  copyText(target, kNameSize, field);
  if (exists(field)) return;
  char prefix[kNameSize];
  for (const char* p = field; *p != 0; p++) {
    const bool atSwitch = *p == '/' && plat::slashStartsSwitches();
    if (*p != ' ' && !atSwitch) continue;
    const size_t length = static_cast<size_t>(p - field);
    if (length == 0 || length >= sizeof prefix) continue;
    copyText(prefix, sizeof prefix, field, length);
    if (!exists(prefix)) continue;
    copyText(target, kNameSize, prefix, length);
    const char* rest = p;
    if (*rest == ' ')
      while (*rest == ' ') rest++;
    copyText(arguments, kScriptBufferSize, rest);
  }
}

// The folder of the link: the location, then the script's sub-folder.
bool linkFolderOf(const char* location, const char* subFolder, char* folder) {
  if (!plat::specialFolderPath(locationOf(location), folder, kNameSize)) return false;
  if (subFolder[0] != 0 && !IsContainedRelativePath(subFolder)) return false;
  size_t n = strlen(folder);
  const char* glue = isSeparator(*lastCharOf(folder)) ? "" : "\\";
  const char* end = subFolder[0] != 0 && !isSeparator(*lastCharOf(subFolder)) ? "\\" : "";
  return snprintf(folder + n, kNameSize - n, "%s%s%s", glue, subFolder, end) <
         static_cast<int>(kNameSize - n);
}

}  // namespace

void ShortcutCommand(char fields[6][kScriptBufferSize]) {
  char target[kNameSize], arguments[kScriptBufferSize];
  splitTarget(fields[1], target, arguments);
  char full[kNameSize];
  fullPathOf(target, full, sizeof full);

  char folder[kNameSize], link[kNameSize];
  if (!linkFolderOf(fields[0], fields[2], folder)) return;
  const char* name = nameStart(fields[4][0] != 0 ? fields[4] : fields[1]);
  if (!IsContainedRelativePath(name)) return;
  const char* extension = plat::shortcutExtension();
  const char* dot = extensionOf(name);
  const bool addExtension = dot == nullptr || !extensionIs(name, extension);
  if (snprintf(link, sizeof link, "%s%s%s%s", folder, name, addExtension ? "." : "",
               addExtension ? extension : "") >= static_cast<int>(sizeof link))
    return;
  makeParents(link, nullptr, true);

  char workFolder[kNameSize];
  copyText(workFolder, sizeof workFolder, full);
  cutNameOff(workFolder);
  char icon[kNameSize];
  // An icon that was extracted is named by its full path: the link is used elsewhere.
  if (fields[5][0] != 0 && exists(fields[5]))
    fullPathOf(fields[5], icon, sizeof icon);
  else
    copyText(icon, sizeof icon, fields[5]);

  plat::ShortcutRequest request;
  request.target = full;
  request.linkFile = link;
  request.description = fields[3][0] != 0 ? fields[3] : nullptr;
  request.arguments = arguments[0] != 0 ? arguments : nullptr;
  request.icon = icon[0] != 0 ? icon : nullptr;
  request.workFolder = workFolder;
  plat::createShortcut(request);
  plat::notifyFolderChanged(folder);
}
