// Moving to the next volume of a set in the middle of an extraction: name it, open it
// (asking the user when it is missing), check it and find the block that continues.
#include <string.h>

#include "archive/ArchiveReader.h"
#include "base/ExitStatus.h"
#include "base/TextCopy.h"
#include "fsys/Encoding.h"
#include "fsys/Path.h"
#include "ui/Prompts.h"
#include "ui/Reports.h"
#include "ui/Text.h"

// Opens the next volume into the reader; on the first failure also tries the old naming
// of the current name, then asks the user until the volume opens or the user gives up.
bool ArchiveReader::openNextVolume(char* name) {
  char current[kNameSize];
  copyText(current, kNameSize, narrowName());
  copyText(name, kNameSize, current);
  AdvanceVolumeName(name, (mainHeader.blockFlags & kMainNewNaming) == 0);
  bool firstFailure = true;
  while (name[0] == 0 || !openExisting(name, nullptr)) {
    if (firstFailure) {
      firstFailure = false;
      char alternative[kNameSize];
      copyText(alternative, kNameSize, current);
      AdvanceVolumeName(alternative, true);
      if (alternative[0] != 0 && openExisting(alternative, nullptr)) {
        copyText(name, kNameSize, alternative);
        return true;
      }
      if (name[0] == 0) copyText(name, kNameSize, alternative);
    }
    // A name with no room to grow names no next volume: the set ends here.
    if (name[0] == 0 || !AskNextVolume(name)) return false;
  }
  return true;
}

bool ArchiveReader::SwitchVolume(PackedStream* stream) {
  FileHeader& current = lastEntryType == kBlockService ? serviceHeader : fileHeader;
  bool continues = (current.blockFlags & kFileContinuesInNext) != 0;
  if (stream != nullptr && continues && current.needVersion >= kVersionFolderFlag &&
      current.dataCrc != 0xFFFFFFFFu && current.dataCrc != ~stream->packedCrc) {
    char shown[kNameSize];
    oemToAnsi(current.name, shown, sizeof shown);
    ReportError(LoadText(kTextPackedCrcFailed), shown);
  }

  char previous[kNameSize];
  wchar16 previousWide[kNameSize];
  copyText(previous, kNameSize, narrowName());
  wideCopy(previousWide, wideName(), kNameSize);
  int64_t savedPosition = position();
  const int64_t leftBehind = length();
  closeFile();

  char name[kNameSize];
  if (!openNextVolume(name)) {
    ReportError("%s", LoadText(kTextVolumeAbsent));
    if (openExisting(previous, previousWide[0] ? previousWide : nullptr))
      seekTo(savedPosition, plat::kSeekBegin);
    return false;
  }
  if (!CheckArchive(true)) {
    ReportError("%s", LoadText(kTextNotArchive));
    Fatal(ExitFatal);
  }
  volumesBefore += leftBehind;
  WriteInfo(LoadText(kTextExtractingFrom), nameStart(name));

  uint8_t type = lastEntryType == kBlockService ? kBlockService : kBlockFile;
  int32_t size = continues ? FindBlock(type) : ReadBlock();
  bool isEntry = size != 0 && (currentType == kBlockFile || currentType == kBlockService);
  FileHeader& next = currentType == kBlockService ? serviceHeader : fileHeader;
  if (size != 0 && currentType == kBlockFile) {
    fileHeader.normaliseAttributes(kHostUnix);
    seekTo(nextBlockPos - fileHeader.packedSize, plat::kSeekBegin);
  }
  if (stream != nullptr) {
    stream->continuesInNextVolume = isEntry && (next.blockFlags & kFileContinuesInNext) != 0;
    stream->packedLeft = isEntry ? next.packedSize : 0;
    stream->archiveLength = length();
    stream->packedRead = 0;
    stream->packedCrc = 0xFFFFFFFFu;
  }
  return true;
}
