// CodeBitReader: reads filter definitions and filter bytecode, most significant bit first,
// from a private copy of at most 32 KB. Those bytes come from untrusted input whose fields
// may point past the copy, so every read is bounded: bits beyond the copied bytes read as 0.
#pragma once

#include <stdlib.h>
#include <string.h>

#include "base/ByteArray.h"
#include "base/Types.h"

class CodeBitReader {
 public:
  static constexpr uint32_t kCapacity = 0x8000;

  CodeBitReader() = default;
  ~CodeBitReader() { free(buffer_); }
  CodeBitReader(const CodeBitReader&) = delete;
  CodeBitReader& operator=(const CodeBitReader&) = delete;

  // Copies the first min(size, 32 KB) bytes and starts at bit 0. The buffer is allocated
  // on first use and kept.
  void load(const uint8_t* data, uint32_t size) {
    if (buffer_ == nullptr) buffer_ = static_cast<uint8_t*>(mustAlloc(kCapacity));
    size_ = size < kCapacity ? size : kCapacity;
    if (size_ > 0) memcpy(buffer_, data, size_);
    bytePos_ = 0;
    bitPos_ = 0;
  }

  uint32_t loadedSize() const { return size_; }
  uint32_t bytePos() const { return bytePos_; }
  // Bits of the copy not yet read (0 once past its end).
  uint64_t bitsLeft() const {
    const uint64_t at = uint64_t(bytePos_) * 8 + bitPos_;
    return at >= uint64_t(size_) * 8 ? 0 : uint64_t(size_) * 8 - at;
  }

  uint32_t peek16() const {
    uint32_t three = uint32_t(byteAt(bytePos_)) << 16 | uint32_t(byteAt(bytePos_ + 1)) << 8 |
                     byteAt(bytePos_ + 2);
    return (three >> (8 - bitPos_)) & 0xFFFF;
  }

  void skipBits(uint32_t count) {
    count += bitPos_;
    // Positions saturate far beyond the buffer, so a long run of skips cannot wrap around.
    uint32_t bytes = count >> 3;
    bytePos_ = bytePos_ + bytes < bytePos_ ? 0xFFFFFFF0u : bytePos_ + bytes;
    bitPos_ = count & 7;
  }

  // A value of 1 to 16 bits.
  uint32_t readBits(uint32_t count) {
    uint32_t value = peek16() >> (16 - count);
    skipBits(count);
    return value;
  }

  // The variable-length number of filter definitions and bytecode: two leading bits say
  // whether 4, 8 (or a small negative value), 16 or 32 bits follow.
  uint32_t readNumber() {
    uint32_t h = peek16();
    switch (h >> 14) {
      case 0:
        skipBits(6);
        return (h >> 10) & 0xF;
      case 1:
        if (((h >> 10) & 0xF) == 0) {
          skipBits(14);
          return 0xFFFFFF00u | ((h >> 2) & 0xFF);
        }
        skipBits(10);
        return (h >> 6) & 0xFF;
      case 2:
        skipBits(2);
        return readBits(16);
      default: {
        skipBits(2);
        uint32_t high = readBits(16);
        return high << 16 | readBits(16);
      }
    }
  }

 private:
  uint8_t byteAt(uint32_t pos) const { return pos < size_ ? buffer_[pos] : 0; }

  uint8_t* buffer_ = nullptr;
  uint32_t size_ = 0;
  uint32_t bytePos_ = 0;
  uint32_t bitPos_ = 0;
};
