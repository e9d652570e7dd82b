// The vocabulary of the Vok archive format, shared by the reader and the archive writer:
// block types, flag bits, attribute values, host systems, versions and volume names.
// Integers on disk are little-endian.
#pragma once

#include <stddef.h>
#include <stdint.h>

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
  kFileDictionaryMask = 0x00E0,
  kFileFolder = 0x00E0,  // all dictionary bits set: the entry is a folder
  kFileLargeSizes = 0x0100,
  kFileUnicodeName = 0x0200,
  kFileSalt = 0x0400,
  kFileVersionedName = 0x0800,
  kFileExtTimes = 0x1000,
  kBlockHasData = 0x8000,  // any block type: a 32-bit data size follows the prefix
};

// End block flags.
enum : uint16_t {
  kEndNextVolume = 0x0001,
  kEndArchiveCrc = 0x0002,
  kEndReservedTail = 0x0004,
  kEndVolumeNumber = 0x0008,
};

// The attributes field, as MS-DOS and Windows hosts store it.
constexpr uint32_t kAttributeReadOnly = 0x01;
constexpr uint32_t kAttributeHidden = 0x02;
constexpr uint32_t kAttributeSystem = 0x04;
constexpr uint32_t kAttributeVolumeLabel = 0x08;
constexpr uint32_t kAttributeFolder = 0x10;
constexpr uint32_t kAttributeArchive = 0x20;
// The attributes field of a comment block: set when the text is 16-bit units.
constexpr uint32_t kAttributeUnicodeComment = 0x01;
// Entries made on POSIX hosts store the file's mode instead: type and permission bits.
constexpr uint32_t kUnixModeMask = 0xFFFF;

// The system that made an entry. Hosts below kHostUnix store MS-DOS attributes; the
// attributes of the others mean nothing here.
enum HostSystem : uint8_t {
  kHostMsDos = 0,
  kHostOs2 = 1,
  kHostWindows = 2,
  kHostUnix = 3,
  kHostMacOs = 4,
  kHostBeOs = 5,
  kHostFirstUnknown = 6,
};

// needVersion of entries, cryptVersion of encrypted headers.
enum : uint8_t {
  kVersionFolderFlag = 20,  // from here on folders carry kFileFolder and split entries a
                            // packed-data CRC
  kVersionLz = 29,          // the compression decoded here; older data is not decoded
  kVersionLzNewKeys = 36,   // the same compression; keys derived with the later rule
  kNewestVersion = kVersionLzNewKeys,
};

// Pack methods: stored, then compression levels 1 to 5.
enum : uint8_t {
  kMethodStored = 0x30,
  kBestMethod = 0x35,
};

// Turns name (a kNameSize buffer) into the name of the next volume. Old naming counts in
// the extension (name.vok, name.v00, name.v01, ...); new naming counts the volume number
// in the name (name.part1.vok, name.part2.vok, ...). An executable's extension (setup.exe)
// is replaced by "vok" first. Returns false when new naming found no number to count:
// the name then becomes the second part of a set (setup.exe -> setup.part2.vok). A name
// that has no room in the buffer to grow becomes empty (and false): the set ends there.
bool AdvanceVolumeName(char* name, bool oldNaming);
