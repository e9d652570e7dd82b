// BitReader: most-significant-bit-first reading over a byte buffer with a 16-bit
// look-ahead. The decoder reads its compressed stream through one (its hot loop through a
// 64-bit cache over the same buffer and position); filter definitions and bytecode are
// parsed by CodeBitReader, which bounds every read.
//
// Untrusted input: the buffer carries kSlack zero bytes behind its kBufferSize bytes, and
// peek16 answers 0 once the position has run past the slack, so no sequence of reads can
// leave the buffer. Owners detect overruns by comparing bytePos with their end of data.
#pragma once

#include "base/Types.h"

class BitReader {
 public:
  static constexpr int32_t kBufferSize = 0x8000;
  // Room behind the data for the three-byte look-ahead and the decoder's four-byte loads
  // after it ran a little past its data (at most one item, well under 64 bytes).
  static constexpr int32_t kSlack = 64;

  BitReader();
  ~BitReader();
  BitReader(const BitReader&) = delete;
  BitReader& operator=(const BitReader&) = delete;

  // The next 16 bits, first bit in bit 15, without consuming them.
  uint32_t peek16() const {
    if (bytePos > kBufferSize + kSlack - 4 || bytePos < 0) return 0;
    const uint8_t* p = buffer + bytePos;
    const uint32_t three = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    return (three >> (8 - bitPos)) & 0xFFFF;
  }
  void skipBits(uint32_t n) {
    n += uint32_t(bitPos);
    bytePos += int32_t(n >> 3);
    bitPos = int32_t(n & 7);
  }
  // n from 1 to 16 bits.
  uint32_t readBits(uint32_t n) {
    const uint32_t v = peek16() >> (16 - n);
    skipBits(n);
    return v;
  }
  void alignToByte() { skipBits((8 - uint32_t(bitPos)) & 7); }
  void rewind() { bytePos = bitPos = 0; }

  uint8_t* buffer;     // kBufferSize + kSlack bytes, owned; the slack stays zero
  int32_t bytePos = 0;  // next unread byte
  int32_t bitPos = 0;   // 0..7, bits of that byte already read (from its top)
};
