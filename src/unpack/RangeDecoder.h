// RangeDecoder: the carry-less arithmetic decoder under the PPM model. It takes bytes
// from the compressed stream through PpmByteSource, which the LZ decoder implements on
// its input buffer (byte-aligned reads, refilled near the buffer's end).
//
// Damaged input may drive the range below a total; countFor and countForShift then
// report kBadCount instead of dividing by zero, and the model fails the byte.
#pragma once

#include "base/Types.h"

class PpmByteSource {
 public:
  // The next byte of the stream. Past the end of the data the source keeps answering
  // (and its owner notices the overrun later); it never reads outside its buffer.
  virtual uint8_t takeByte() = 0;

 protected:
  ~PpmByteSource() = default;
};

class RangeDecoder {
 public:
  static constexpr uint32_t kBadCount = 0xFFFFFFFFu;
  static constexpr uint32_t kTop = 1u << 24;
  static constexpr uint32_t kBottom = 1u << 15;

  void start(PpmByteSource* source);

  uint32_t countFor(uint32_t total) {
    range /= total;
    return range == 0 ? kBadCount : (code - low) / range;
  }
  uint32_t countForShift(int bits) {
    range >>= bits;
    return range == 0 ? kBadCount : (code - low) / range;
  }
  void consume() {
    low += range * lowCount;
    range *= highCount - lowCount;
  }
  // Mostly nothing to do: the top byte is still open and the range wide enough.
  void normalize() {
    if ((low ^ (low + range)) >= kTop && range >= kBottom) return;
    normalizeSlow();
  }

  uint32_t low = 0;
  uint32_t code = 0;
  uint32_t range = 0;
  uint32_t lowCount = 0;
  uint32_t highCount = 0;

  // For a decoder that keeps low, code and range in its own locals and shifts bytes in
  // itself (the PPM byte decoder's coder).
  PpmByteSource* source() const { return source_; }

 private:
  void normalizeSlow();
  void shiftIn() {
    code = (code << 8) | source_->takeByte();
    range <<= 8;
    low <<= 8;
  }

  PpmByteSource* source_ = nullptr;
};
