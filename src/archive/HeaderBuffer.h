// HeaderBuffer: the bytes of one block header on their way from the archive file to the
// header records. Reads from the file, decrypts in 16-byte units when headers are
// encrypted, and hands out little-endian fields. Field reads past the bytes actually read
// yield zeros, so a header whose sizes lie cannot make the reader leave its storage.
#pragma once

#include "base/ByteArray.h"
#include "base/Types.h"

class ArchiveCipher;
class DiskFile;

class HeaderBuffer {
 public:
  HeaderBuffer(DiskFile& file, ArchiveCipher* cipher) : file_(file), cipher_(cipher) {}

  // Makes n more header bytes available; returns how many (see the cipher rules).
  int32_t Fill(int32_t n);
  uint8_t GetByte();
  uint16_t Get16();
  uint32_t Get32();
  void GetBytes(void* dest, int32_t n);
  // CRC-32 update from all ones over bytes 2 .. readPos (or .. filled), not inverted.
  uint32_t HeaderCrc(bool uptoReadPos) const;

  ByteArray data;
  int32_t filled = 0;
  int32_t readPos = 0;

 private:
  DiskFile& file_;
  ArchiveCipher* cipher_;
};
