// The on-disk records of a Vok archive: a signature, then a chain of blocks that all begin
// with the same seven-byte prefix. Integers are little-endian.
#pragma once

#include "base/ByteArray.h"
#include "base/Types.h"

constexpr int kSignatureSize = 7;

// Writes the archive signature ("Vok!" 0x1A 0x07 0x00) into out. The module never holds
// these bytes in one piece: the signature search would find the module's own copy before
// the appended archive.
void archiveSignature(uint8_t out[kSignatureSize]);

enum BlockType : uint8_t {
  kBlockMain = 0x73,
  kBlockFile = 0x74,
  kBlockOldComment = 0x75,
  kBlockOldAuthenticity = 0x76,
  kBlockSignature = 0x79,
  kBlockService = 0x7A,
  kBlockEnd = 0x7B,
};

// Main block flags.
enum : uint16_t {
  kMainVolume = 0x0001,
  kMainOldComment = 0x0002,
  kMainLocked = 0x0004,
  kMainSolid = 0x0008,
  kMainNewNaming = 0x0010,
  kMainRecovery = 0x0040,
  kMainEncryptedHeaders = 0x0080,
  kMainFirstVolume = 0x0100,
  kMainCryptVersion = 0x0200,
};

// File and service block flags.
enum : uint16_t {
  kFileContinuedFromPrevious = 0x0001,
  kFileContinuesInNext = 0x0002,
  kFileEncrypted = 0x0004,
  kFileOldComment = 0x0008,
  kFileSolid = 0x0010,
  kFileDictionaryMask = 0x00E0,  // 0x00E0 marks a folder
  kFileLargeSizes = 0x0100,
  kFileUnicodeName = 0x0200,
  kFileSalt = 0x0400,
  kFileVersionedName = 0x0800,
  kFileExtTimes = 0x1000,
  kBlockHasData = 0x8000,
};

// End block flags.
enum : uint16_t {
  kEndNextVolume = 0x0001,
  kEndArchiveCrc = 0x0002,
  kEndReservedTail = 0x0004,
  kEndVolumeNumber = 0x0008,
};

constexpr uint8_t kMethodStored = 0x30;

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

  bool isFolder() const { return (blockFlags & kFileDictionaryMask) == kFileDictionaryMask; }
};

typedef FileHeader ServiceHeader;

struct EndHeader : BlockHeader {
  uint32_t archiveCrc = 0;
  uint16_t volumeNumber = 0;
};
