// PackedStream: the pipeline between an archive and whatever consumes an entry's data.
// Input side: hands out the packed bytes of the current entry, limited to its packed
// size, continued in the next volume, decrypted in place, counted, with the CRC of the
// packed bytes of parts that continue elsewhere. Output side: takes unpacked bytes, writes
// them to the output file or a memory buffer, counts them, keeps their CRC and drives the
// progress display and the user-break poll.
#pragma once

#include "archive/BlockFormat.h"
#include "base/Types.h"
#include "crypt/ArchiveCipher.h"
#include "unpack/PackedIo.h"

class ArchiveReader;
class DiskFile;

class PackedStream : public PackedIo {
 public:
  PackedStream();
  virtual ~PackedStream() = default;
  PackedStream(const PackedStream&) = delete;
  PackedStream& operator=(const PackedStream&) = delete;

  void resetStream();
  // Sets the source and/or target; a null argument leaves that one as it was.
  void attach(ArchiveReader* archive, DiskFile* file);
  // version 0: not encrypted. The cipher is keyed from password and salt (null: none).
  void setupDecryption(int version, const char* password, const uint8_t* salt);
  void toMemory(uint8_t* buffer, uint32_t size);
  // Packed bytes from memory instead of an archive (decoder tests and benchmarks): each
  // readPacked serves at most piece bytes (0: as many as asked), then 0 at the end.
  void fromMemory(const uint8_t* data, size_t size, uint32_t piece = 0);

  // Bytes delivered, 0 at the end of the packed data, or -1. Decrypted output may reach up
  // to the next multiple of 16 past the count read: the buffer must have room for it.
  int32_t readPacked(uint8_t* buffer, uint32_t count) override;
  void writeUnpacked(const uint8_t* data, uint32_t size) override;
  // Shows archivePosition of archiveLength, or, with a set measured, the place in the
  // whole set.
  void reportProgress(int64_t archiveLength, int64_t archivePosition);

  ArchiveReader* source = nullptr;
  DiskFile* target = nullptr;
  const FileHeader* headerOverride = nullptr;
  int64_t packedLeft = 0;
  bool continuesInNextVolume = false;
  bool nextVolumeMissing = false;
  int decryptVersion = 0;
  ArchiveCipher cipher;
  uint32_t packedCrc = 0xFFFFFFFFu;
  uint32_t unpackedCrc = 0xFFFFFFFFu;
  uint64_t packedRead = 0;
  uint64_t unpackedWritten = 0;
  int64_t archiveLength = 0;
  // The whole archive or volume set for progress, counted from the archive's start (past
  // the module in front of it); setLength 0: not known, progress goes volume by volume.
  int64_t setLength = 0;
  int64_t setStart = 0;
  bool showProgress = true;
  bool testOnly = false;
  bool skipUnpackedCrc = false;
  bool memoryOutput = false;
  uint8_t* memoryNext = nullptr;
  uint32_t memorySpace = 0;
  const uint8_t* memoryInput = nullptr;
  size_t memoryInputLeft = 0;
  uint32_t memoryInputPiece = 0;
};

// Copies stored data: reads until the packed data ends, writes at most expected bytes
// (below 0: no limit).
void copyStored(PackedStream& stream, int64_t expected);
