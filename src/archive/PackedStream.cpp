// The packed-data stream between the archive and the decoder or the stored-data copy.
#include "archive/PackedStream.h"

#include <stdlib.h>
#include <string.h>

#include "archive/ArchiveReader.h"
#include "base/ExitStatus.h"
#include "crypt/Crc32.h"
#include "fsys/DiskFile.h"
#include "ui/Prompts.h"
#include "ui/Reports.h"

PackedStream::PackedStream() = default;

void PackedStream::resetStream() {
  source = nullptr;
  target = nullptr;
  headerOverride = nullptr;
  packedLeft = 0;
  continuesInNextVolume = nextVolumeMissing = false;
  decryptVersion = 0;
  packedCrc = unpackedCrc = 0xFFFFFFFFu;
  packedRead = unpackedWritten = 0;
  archiveLength = setLength = setStart = 0;
  showProgress = true;
  testOnly = skipUnpackedCrc = memoryOutput = false;
  memoryNext = nullptr;
  memorySpace = 0;
  memoryInput = nullptr;
  memoryInputLeft = 0;
  memoryInputPiece = 0;
}

void PackedStream::attach(ArchiveReader* archive, DiskFile* file) {
  if (archive != nullptr) source = archive;
  if (file != nullptr) target = file;
}

void PackedStream::setupDecryption(int version, const char* password, const uint8_t* salt) {
  bool havePassword = password != nullptr && password[0] != 0;
  decryptVersion = havePassword ? version : 0;
  if (version != 0 && havePassword)
    cipher.setPasswordKey(password, salt, version >= kVersionLzNewKeys, version < kVersionLz);
}

void PackedStream::toMemory(uint8_t* buffer, uint32_t size) {
  memoryOutput = true;
  memoryNext = buffer;
  memorySpace = size;
}

void PackedStream::fromMemory(const uint8_t* data, size_t size, uint32_t piece) {
  memoryInput = data;
  memoryInputLeft = size;
  memoryInputPiece = piece;
}

int32_t PackedStream::readPacked(uint8_t* buffer, uint32_t count) {
  if (memoryInput != nullptr) {
    size_t n = count < memoryInputLeft ? count : memoryInputLeft;
    if (memoryInputPiece != 0 && n > memoryInputPiece) n = memoryInputPiece;
    memcpy(buffer, memoryInput, n);
    memoryInput += n;
    memoryInputLeft -= n;
    return static_cast<int32_t>(n);
  }
  int64_t total = 0;
  int32_t result = 0;
  uint8_t* dest = buffer;
  while (count > 0) {
    uint32_t chunk = count;
    if (packedLeft < static_cast<int64_t>(chunk)) chunk = static_cast<uint32_t>(packedLeft < 0 ? 0 : packedLeft);
    if (source == nullptr || !source->isOpen()) return -1;
    result = source->readSome(dest, chunk);
    const FileHeader& governing = headerOverride ? *headerOverride : source->fileHeader;
    if (result > 0 && (governing.blockFlags & kFileContinuesInNext))
      packedCrc = UpdateCrc(packedCrc, dest, static_cast<size_t>(result));
    if (result < 0) break;
    packedRead += static_cast<uint64_t>(result);
    dest += result;
    total += result;
    count -= static_cast<uint32_t>(result);
    packedLeft -= result;
    if (packedLeft == 0 && continuesInNextVolume) {
      if (!source->SwitchVolume(this)) {
        nextVolumeMissing = true;
        return -1;
      }
      continue;
    }
    break;
  }
  if (source != nullptr)
    reportProgress(archiveLength, source->currentBlockPos + static_cast<int64_t>(packedRead));
  if (result != -1 && decryptVersion != 0) {
    size_t rounded = (static_cast<size_t>(total) + 15) & ~static_cast<size_t>(15);
    cipher.decryptBlocks(buffer, rounded);
  }
  PollUserBreak();
  return result == -1 ? -1 : static_cast<int32_t>(total);
}

void PackedStream::writeUnpacked(const uint8_t* data, uint32_t size) {
  if (memoryOutput) {
    if (size <= memorySpace) {
      memcpy(memoryNext, data, size);
      memoryNext += size;
      memorySpace -= size;
    }
  } else if (!testOnly && target != nullptr) {
    target->writeAll(data, size);
  }
  unpackedWritten += size;
  if (!skipUnpackedCrc) unpackedCrc = UpdateCrc(unpackedCrc, data, size);
  PollUserBreak();
}

void PackedStream::reportProgress(int64_t length, int64_t position) {
  if (!showProgress || source == nullptr) return;
  const FileHeader& header = source->fileHeader;
  if (setLength > 0) {
    length = setLength - setStart;
    position = source->volumesBefore + position - setStart;
    if (position < 0) position = 0;
  }
  ShowProgress(static_cast<uint64_t>(length), static_cast<uint64_t>(position),
               static_cast<uint64_t>(header.unpackedSize), unpackedWritten);
}

void copyStored(PackedStream& stream, int64_t expected) {
  // Large files go in 1 MiB pieces (fewer system calls); a small one gets a buffer of its
  // own size, a multiple of 16 as decryption needs.
  constexpr uint32_t kPiece = 1 << 20;
  uint32_t piece = kPiece;
  if (expected >= 0 && expected < kPiece) piece = (uint32_t(expected) + 16) & ~15u;
  uint8_t* buffer = static_cast<uint8_t*>(mustAlloc(piece));
  for (;;) {
    int32_t n = stream.readPacked(buffer, piece);
    if (n <= 0) break;
    int64_t take = n;
    if (expected >= 0 && take > expected) take = expected;
    stream.writeUnpacked(buffer, static_cast<uint32_t>(take));
    if (expected >= 0) expected -= take;
  }
  free(buffer);
}
