// Walking the headers of every volume with the module's ArchiveReader: one reader per
// volume, opened, checked and read block by block; file data is passed over unread.
#include "ArchiveListing.h"

#include <string.h>

#include "archive/ArchiveReader.h"
#include "base/ExitStatus.h"
#include "extract/Overwrite.h"
#include "fsys/Encoding.h"
#include "run/Entry.h"
#include "ui/Reports.h"
#include "ui/Text.h"

namespace vokpack {
namespace {

// The Unicode name's UTF-8 form may be longer than a narrow name holds.
std::string shownName(const FileHeader& h) {
  char shown[4 * kNameSize];
  if (!((h.blockFlags & kFileUnicodeName) && h.unicodeName[0] &&
        wideToAnsi(h.unicodeName, shown, sizeof shown)))
    oemToAnsi(h.name, shown, sizeof shown);
  std::string name = shown;
  for (char& c : name)
    if (c == '\\') c = '/';
  return name;
}

void addFile(const FileHeader& h, int volume, ArchiveListing& out) {
  std::string name = shownName(h);
  const bool continued = (h.blockFlags & kFileContinuedFromPrevious) != 0;
  if (continued && !out.entries.empty() && out.entries.back().name == name) {
    ListedEntry& e = out.entries.back();
    e.packedSize += static_cast<uint64_t>(h.packedSize);
    e.lastVolume = volume;
    e.crc = h.dataCrc;
    return;
  }
  ListedEntry e;
  e.name = std::move(name);
  e.folder = h.isFolder();
  e.size = static_cast<uint64_t>(h.unpackedSize);
  e.packedSize = static_cast<uint64_t>(h.packedSize);
  e.method = h.packMethod;
  e.version = h.needVersion;
  e.hostSystem = h.hostSystem;
  e.attributes = h.attributes;
  e.crc = h.dataCrc;
  e.modified = h.modified;
  e.created = h.created;
  e.accessed = h.accessed;
  e.encrypted = (h.blockFlags & kFileEncrypted) != 0;
  e.solid = (h.blockFlags & kFileSolid) != 0;
  e.firstVolume = e.lastVolume = volume;
  out.entries.push_back(std::move(e));
}

// Reads one volume's blocks; true when the set goes on in another volume.
bool listVolume(ArchiveReader& archive, int volume, ArchiveListing& out) {
  bool lastContinues = false;
  while (archive.ReadBlock() != 0) {
    if (archive.currentType == kBlockEnd)
      return (archive.endHeader.blockFlags & kEndNextVolume) != 0;
    if (archive.currentType == kBlockFile) {
      addFile(archive.fileHeader, volume, out);
      lastContinues = (archive.fileHeader.blockFlags & kFileContinuesInNext) != 0;
    }
    if (!archive.isOpen()) return false;
    archive.SkipBlock();
  }
  return lastContinues;
}

// The next volume's name as the module looks for it: the set's own naming first, then
// the old naming of the same name.
bool nextVolume(const char* current, bool oldNaming, char* next) {
  snprintf(next, kNameSize, "%s", current);
  AdvanceVolumeName(next, oldNaming);
  if (fileExists(next, nullptr)) return true;
  snprintf(next, kNameSize, "%s", current);
  AdvanceVolumeName(next, true);
  return fileExists(next, nullptr);
}

}  // namespace

int listArchive(const std::string& name, ArchiveListing& out) {
  PrepareRun();
  char current[kNameSize];
  snprintf(current, sizeof current, "%s", name.c_str());
  for (int volume = 1;; volume++) {
    ArchiveReader archive;
    if (!archive.openOrReport(current, nullptr)) {
      SetCode(ExitOpenFailed);
      break;
    }
    if (!archive.CheckArchive(true)) {
      ReportError("%s", LoadText(kTextNotArchive));
      SetCode(volume == 1 ? ExitWarning : ExitFatal);
      break;
    }
    const uint16_t flags = archive.mainHeader.blockFlags;
    if (volume == 1) {
      out.archiveStart = archive.archiveStart;
      out.solid = archive.isSolid;
      out.encryptedHeaders = archive.encryptedHeaders;
      out.hasComment = archive.hasComment;
      out.locked = (flags & kMainLocked) != 0;
    }
    out.volumes = volume;
    const bool more = listVolume(archive, volume, out);
    archive.closeFile();
    if (!more) break;
    char next[kNameSize];
    if (!nextVolume(current, (flags & kMainNewNaming) == 0, next)) {
      ReportError("%s", LoadText(kTextVolumeAbsent));
      SetCode(ExitWarning);
      break;
    }
    memcpy(current, next, sizeof current);
  }
  return ExitStatus().code;
}

}  // namespace vokpack
