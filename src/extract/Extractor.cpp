// The extraction driver: archives in turn, headers in turn, each handed to processBlock.
#include "extract/Extractor.h"

#include <string.h>

#include "archive/ArchiveReader.h"
#include "archive/VolumeSet.h"
#include "base/ExitStatus.h"
#include "fsys/Encoding.h"
#include "fsys/Folders.h"
#include "fsys/Path.h"
#include "fsys/Wildcard.h"

namespace {

int64_t fileSize(const char* name, const wchar16* wide) {
  FoundEntry found;
  if (!lookupEntry(name, wide, &found) || found.isFolder) return -1;
  return static_cast<int64_t>(found.size);
}

}  // namespace

Extractor::Extractor() : decoder(*this) {}

Extractor::~Extractor() { secureWipe(password, sizeof password); }

int MatchEntry(ExtractOptions& options, const FileHeader& header, bool* exact) {
  if (strlen(header.name) > kNameSize - 1 || wideLength(header.unicodeName) >= kNameSize) return 0;
  options.fileMasks.RewindNames();
  const char* mask;
  const wchar16* wide;
  for (int index = 1; options.fileMasks.NextName(&mask, &wide); index++) {
    if (matchMask(mask, header.name, kMatchNames)) {
      if (exact != nullptr) *exact = sameTextNoCase(mask, header.name);
      return index;
    }
  }
  return 0;
}

void Extractor::Run(ExtractOptions& options) {
  passwordCancelled = false;
  decoder.init();
  char name[kNameSize];
  wchar16 wide[kNameSize];
  options.archiveNames.RewindNames();
  while (options.NextArchive(wide, name, kNameSize)) {
    int64_t size = fileSize(name, wide[0] ? wide : nullptr);
    if (size > 0) totalBytes += static_cast<uint64_t>(size);
  }
  options.archiveNames.RewindNames();
  while (options.NextArchive(wide, name, kNameSize)) {
    processArchive(options, name, wide[0] ? wide : nullptr);
    int64_t size = fileSize(name, wide[0] ? wide : nullptr);
    if (size > 0) doneBytes += static_cast<uint64_t>(size);
  }
  if (filesExtracted == 0) SetCode(ExitWarning);
}

void Extractor::processArchive(ExtractOptions& options, const char* name, const wchar16* wide) {
  ArchiveReader archive(&options);
  if (!archive.openOrReport(name, wide)) {
    SetCode(ExitOpenFailed);
    return;
  }
  if (!archive.CheckArchive(true)) {
    if (extensionIs(name, "vok")) SetCode(ExitWarning);
    return;
  }
  if (!archive.isOpen()) return;
  archiveBytes = archive.length();
  filesProcessed = 0;
  matchedCount = 0;
  memcpy(password, options.password, sizeof password);
  havePassword = password[0] != 0;
  continuesInNextVolume = false;
  previousDone = previousCreated = false;
  signatureSeen = false;
  archiveLength = archiveBytes;
  measureForProgress(archive, name);
  while (processBlock(options, archive, archive.ReadBlock())) {
  }
  // The run reached the end of the archive (the last blocks carry no data to report).
  if (archive.isOpen() && !nextVolumeMissing && showProgress) {
    attach(&archive, nullptr);
    reportProgress(archive.length(), archive.length());
  }
}

// Progress covers the whole archive, or the whole set of volumes when all of them are
// there to be measured; otherwise it goes volume by volume (MeasureVolumeSet says why).
void Extractor::measureForProgress(ArchiveReader& archive, const char* name) {
  setStart = archive.archiveStart;
  setLength = archiveBytes;
  if (!archive.isVolume) return;
  const bool first = (archive.mainHeader.blockFlags & kMainFirstVolume) != 0;
  const VolumeSetSize set = MeasureVolumeSet(name, (archive.mainHeader.blockFlags & kMainNewNaming) != 0);
  setLength = first && set.known ? set.bytes : 0;
}
