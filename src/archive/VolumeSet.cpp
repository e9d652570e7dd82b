// Measuring a volume set: the volume files present and whether the last of them ends it.
#include "archive/VolumeSet.h"

#include <string.h>

#include "archive/ArchiveFormat.h"
#include "base/TextCopy.h"
#include "crypt/Crc32.h"
#include "fsys/DiskFile.h"
#include "fsys/Folders.h"

namespace {

enum class VolumeEnd { kLast, kMoreFollow, kUnknown };

constexpr int kMaxVolumes = 100000;  // a bound for a name whose numbers never run out

int64_t fileSizeOf(const char* name) {
  FoundEntry found;
  if (!lookupEntry(name, nullptr, &found) || found.isFolder) return -1;
  return static_cast<int64_t>(found.size);
}

// The size an end block with these flags has.
int endBlockSize(uint16_t flags) {
  return 7 + ((flags & kEndArchiveCrc) ? 4 : 0) + ((flags & kEndVolumeNumber) ? 2 : 0) +
         ((flags & kEndReservedTail) ? 7 : 0);
}

// A volume ends in its end block: the last bytes are tried as end blocks of each size the
// flags allow, and one whose type, size and header CRC agree says whether a volume follows.
VolumeEnd readVolumeEnd(const char* name) {
  DiskFile file;
  if (!file.openExisting(name, nullptr)) return VolumeEnd::kUnknown;
  const int64_t length = file.length();
  constexpr int kLongest = 7 + 4 + 2 + 7;
  uint8_t tail[kLongest];
  const int take = length < kLongest ? static_cast<int>(length) : kLongest;
  if (take < 7 || !file.trySeek(length - take, plat::kSeekBegin)) return VolumeEnd::kUnknown;
  int got = 0;
  while (got < take) {
    const int32_t n = file.readSome(tail + got, static_cast<uint32_t>(take - got));
    if (n <= 0) return VolumeEnd::kUnknown;
    got += n;
  }
  for (int size = 7; size <= take; size++) {
    const uint8_t* block = tail + take - size;
    const uint16_t flags = static_cast<uint16_t>(block[3] | block[4] << 8);
    const int hdrSize = block[5] | block[6] << 8;
    if (block[2] != kBlockEnd || hdrSize != size || endBlockSize(flags) != size) continue;
    const uint16_t crc = static_cast<uint16_t>(~UpdateCrc(0xFFFFFFFFu, block + 2, static_cast<size_t>(size - 2)));
    if (crc != static_cast<uint16_t>(block[0] | block[1] << 8)) continue;
    return (flags & kEndNextVolume) ? VolumeEnd::kMoreFollow : VolumeEnd::kLast;
  }
  return VolumeEnd::kUnknown;
}

// The name of the volume after current as the switch to it finds it: in the set's
// naming, else in the old naming of current. False when neither is present.
bool nextPresentVolume(char* current, bool newNaming) {
  const bool namings[] = {!newNaming, true};  // old naming: true
  for (bool oldNaming : namings) {
    char next[kNameSize];
    copyText(next, kNameSize, current);
    AdvanceVolumeName(next, oldNaming);  // without a number to count it still names one
    if (fileSizeOf(next) >= 0) {
      copyText(current, kNameSize, next);
      return true;
    }
  }
  return false;
}

}  // namespace

VolumeSetSize MeasureVolumeSet(const char* firstName, bool newNaming) {
  VolumeSetSize set;
  char name[kNameSize];
  copyText(name, kNameSize, firstName);
  set.bytes = fileSizeOf(name);
  if (set.bytes < 0) return VolumeSetSize();
  for (int volumes = 1; volumes < kMaxVolumes && nextPresentVolume(name, newNaming); volumes++)
    set.bytes += fileSizeOf(name);
  set.known = readVolumeEnd(name) == VolumeEnd::kLast;
  if (!set.known) set.bytes = 0;
  return set;
}
