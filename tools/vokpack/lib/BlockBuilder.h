// Builds archive blocks byte by byte, valid ones by default and broken ones on request
// (wrong hdrCrc, any hdrSize, flags that contradict the fields, cut output), so that
// tests can make any archive the reader may meet. Every field is written as given.
#pragma once

#include <array>
#include <optional>

#include "Bytes.h"
#include "archive/ArchiveFormat.h"

namespace vokpack {

// "Vok!" 0x1A 0x07 0x00.
Bytes signatureBytes();

// Ways to break a block on purpose. Left empty, the block comes out valid.
struct RawOverrides {
  std::optional<uint16_t> hdrCrc;   // written instead of the computed CRC
  std::optional<uint16_t> hdrSize;  // written instead of the real header length
  std::optional<size_t> cutTo;      // the finished block (header and data) is cut to this length
  bool exactFlags = false;          // do not add the flag bits implied by the fields present
};

// The low 16 bits of the CRC-32 over header bytes from offset 2 to the given end.
uint16_t headerCrcOf(const Bytes& header, size_t end);

struct MainBlock {
  uint16_t flags = 0;
  uint16_t avPosHigh = 0;
  uint32_t avPos = 0;
  std::optional<uint8_t> cryptVersion;  // implies kMainCryptVersion
  Bytes trailing;                       // more header bytes, e.g. an old-style comment block
  RawOverrides raw;
};
Bytes buildMainBlock(const MainBlock& block);

// One of the four extended times. For every time but the modification time a present
// entry carries its own MS-DOS date-time.
struct ExtTime {
  bool present = false;
  uint32_t dosTime = 0;        // ignored for the modification time (it lives in the header)
  bool plusOneSecond = false;  // the MS-DOS format keeps even seconds only
  int fractionBytes = 0;       // 0 to 3 high-order bytes of the 24-bit fraction are stored
  uint32_t fraction = 0;       // 100-nanosecond units, below 10,000,000
};

struct ExtTimes {
  ExtTime modified, created, accessed, archived;
};
Bytes encodeExtTimes(const ExtTimes& times);

// File block (type 0x74) and service block (type 0x7A): the same layout.
struct FileBlock {
  uint8_t blockType = kBlockFile;
  uint16_t flags = 0;  // kBlockHasData and the bits of the fields present are added
  uint64_t packedSize = 0;
  uint64_t unpackedSize = 0;
  uint8_t hostSystem = kHostWindows;
  uint32_t dataCrc = 0;
  uint32_t dosTime = 0;
  uint8_t needVersion = kVersionLz;
  uint8_t packMethod = kMethodStored;
  uint32_t attributes = 0;
  bool largeSizes = false;  // write packedHigh and unpackedHigh (implies kFileLargeSizes)
  Bytes name;               // the name field exactly as stored (see the name helpers)
  std::optional<uint16_t> nameLength;  // written instead of name.size()
  Bytes extraData;          // service blocks: bytes between the name and the salt
  std::optional<std::array<uint8_t, 8>> salt;  // implies kFileSalt
  std::optional<Bytes> extTimes;               // encoded times; implies kFileExtTimes
  Bytes trailing;           // more header bytes after the fields, e.g. an old-style comment
  Bytes data;               // packed data written after the header
  RawOverrides raw;
};
Bytes buildFileBlock(const FileBlock& block);

// Name fields. The Unicode forms need kFileUnicodeName in the block's flags.
Bytes utf8NameField(const std::u16string& name);
Bytes compressedNameField(const Bytes& oemName, const std::u16string& name);

// A block of any other type; with kBlockHasData a dataSize field and the data follow.
struct GenericBlock {
  uint8_t blockType = 0x7C;
  uint16_t flags = 0;
  std::optional<uint32_t> dataSize;  // written instead of data.size() when kBlockHasData is set
  Bytes trailing;                    // more header bytes after dataSize
  Bytes data;
  RawOverrides raw;
};
Bytes buildGenericBlock(const GenericBlock& block);

struct EndBlock {
  uint16_t flags = 0;
  std::optional<uint32_t> archiveCrc;    // implies kEndArchiveCrc
  std::optional<uint16_t> volumeNumber;  // implies kEndVolumeNumber
  bool zeroTail = false;                 // 7 zero bytes at the end; implies kEndReservedTail
  RawOverrides raw;
};
Bytes buildEndBlock(const EndBlock& block);

// Header sizes the writer plans volumes with.
constexpr size_t kMainBlockSize = 13;
size_t fileHeaderSize(const FileBlock& block);

}  // namespace vokpack
