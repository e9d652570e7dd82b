#include "extract/Overwrite.h"

#include <stdio.h>
#include <string.h>

#include "base/ExitStatus.h"
#include "fsys/DiskFile.h"
#include "fsys/Encoding.h"
#include "fsys/FileTimes.h"
#include "fsys/Folders.h"
#include "fsys/Path.h"
#include "ui/Prompts.h"

namespace {

const wchar16* wideOrNull(const wchar16* name) { return name && name[0] ? name : nullptr; }

#ifdef _WIN32
// The name with its name part replaced by "rtmp<number>"; false when it does not fit.
bool temporaryName(const char* name, int number, char* out) {
  size_t folder = static_cast<size_t>(nameStart(name) - name);
  int n = snprintf(out, kNameSize, "%.*srtmp%d", static_cast<int>(folder), name, number);
  return n > 0 && n < kNameSize;
}
#endif

}  // namespace

bool fileExists(const char* name, const wchar16* wideName) {
  return getAttributes(name, wideOrNull(wideName)) != plat::kNoAttributes;
}

void clearAttributes(const char* name, const wchar16* wideName) {
  setAttributes(name, wideOrNull(wideName), 0);
}

bool deleteByName(const char* name, const wchar16* wideName) {
  return plat::deleteFile(name, wideOrNull(wideName));
}

bool resolveShortNameClash(const char* name, const wchar16* wideName) {
#ifdef _WIN32
  FoundEntry found;
  if (!lookupEntry(name, wideOrNull(wideName), &found)) return false;
  if (found.name[0] == 0 || found.shortName[0] == 0) return false;
  if (sameTextNoCase(nameStart(found.name), found.shortName)) return false;
  if (!sameTextNoCase(nameStart(name), found.shortName)) return false;
  char temp[kNameSize];
  bool haveTemp = false;
  for (int number = 0; number < 10000; number += 123) {
    if (temporaryName(name, number, temp) && !fileExists(temp, nullptr)) {
      haveTemp = true;
      break;
    }
  }
  if (!haveTemp || !plat::moveFile(found.name, temp)) return false;
  DiskFile placeholder;
  bool madePlaceholder = !fileExists(name, nullptr) && placeholder.createAlways(name, nullptr);
  plat::moveFile(temp, found.name);
  if (madePlaceholder) {
    placeholder.closeFile();
    placeholder.closeAndDelete();
  }
  return true;
#else
  // POSIX file systems have no short aliases.
  (void)name;
  (void)wideName;
  return false;
#endif
}

bool prepareOutput(DiskFile* out, char* name, uint32_t dosTime, int64_t unpackedSize, bool* skipped,
                   wchar16* wideName) {
  *skipped = false;
  bool clashTried = false;
  while (fileExists(name, wideName)) {
    if (!clashTried) {
      clashTried = true;
      if (resolveShortNameClash(name, wideName)) continue;
    }
    const ReplaceAnswer answer = AskReplace(name, static_cast<uint64_t>(unpackedSize), dosTime);
    if (answer == kAnswerReplace) break;
    if (answer == kAnswerRename) {
      if (wideName) wideName[0] = 0;
      continue;
    }
    if (answer == kAnswerCancel) Fatal(ExitUserBreak);
    // Skip, or no answer at all (no prompt could be shown: asking again would never
    // end): the existing file is kept.
    *skipped = true;
    return false;
  }
  // A link or a hard-linked file at the name would carry the output to another name:
  // the entry there is replaced, never written through.
  if (out != nullptr && plat::isLinkOrHardLinked(name, wideOrNull(wideName))) deleteByName(name, wideName);
  if (out != nullptr && out->createAlways(name, wideOrNull(wideName))) return true;
  clearAttributes(name, wideName);
  makeParents(name, wideOrNull(wideName), true);
  if (out != nullptr) return out->createAlways(name, wideOrNull(wideName));
  return deleteByName(name, wideName);
}
