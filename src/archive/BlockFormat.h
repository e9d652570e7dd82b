// The records the reader fills from a Vok archive: a signature, then a chain of blocks that
// all begin with the same seven-byte prefix (hdrCrc, blockType, blockFlags, hdrSize).
#pragma once

#include "archive/ArchiveFormat.h"
#include "base/ByteArray.h"
#include "base/Types.h"

struct BlockHeader {
  uint16_t hdrCrc = 0;
  uint8_t blockType = 0;
  uint16_t blockFlags = 0;
  uint16_t hdrSize = 0;
};

struct MainHeader : BlockHeader {
  uint16_t avPosHigh = 0;
  uint32_t avPos = 0;
  uint8_t cryptVersion = 0;
};

// File blocks and service blocks share one layout.
struct FileHeader : BlockHeader {
  uint32_t packedLow = 0;
  uint32_t unpackedLow = 0;
  uint8_t hostSystem = 0;
  uint32_t dataCrc = 0;
  uint32_t dosTime = 0;
  uint8_t needVersion = 0;
  uint8_t packMethod = 0;
  uint16_t nameLength = 0;
  uint32_t attributes = 0;
  uint32_t packedHigh = 0;
  uint32_t unpackedHigh = 0;
  int64_t packedSize = 0;
  int64_t unpackedSize = 0;
  char name[kNameSize] = {};             // OEM code page as stored
  wchar16 unicodeName[kNameSize] = {};  // empty without a Unicode name
  ByteArray extraData;                   // service blocks
  uint32_t recoverySectors = 0;          // "RR" blocks: recorded, not used
  uint8_t salt[8] = {};
  TimeValue modified, created, accessed, archived;

  bool isFolder() const { return (blockFlags & kFileDictionaryMask) == kFileFolder; }
  // Entries made on hosts from firstForeign on carry attributes that mean nothing here:
  // they become the plain folder or file value.
  void normaliseAttributes(uint8_t firstForeign) {
    if (hostSystem >= firstForeign) attributes = isFolder() ? kAttributeFolder : kAttributeArchive;
  }
};

typedef FileHeader ServiceHeader;

struct EndHeader : BlockHeader {
  uint32_t archiveCrc = 0;
  uint16_t volumeNumber = 0;
};
