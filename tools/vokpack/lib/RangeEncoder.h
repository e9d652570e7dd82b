// RangeEncoder: the carry-less range encoder matching the module's RangeDecoder. Its
// normalisation mirrors the decoder's step for step, so the decoder reads exactly the
// bytes written here, four of them after the last symbol (flush).
#pragma once

#include <stdint.h>

#include "Bytes.h"

namespace vokpack {

class RangeEncoder {
 public:
  void start(Bytes* out) {
    out_ = out;
    low_ = 0;
    range_ = 0xFFFFFFFFu;
  }
  void divide(uint32_t total) { range_ /= total; }
  void divideShift(int bits) { range_ >>= bits; }
  void encode(uint32_t lowCount, uint32_t highCount) {
    low_ += range_ * lowCount;
    range_ *= highCount - lowCount;
  }
  void normalize() {
    for (;;) {
      if ((low_ ^ (low_ + range_)) >= kTop) {
        if (range_ >= kBottom) break;
        range_ = (0 - low_) & (kBottom - 1);
      }
      shiftOut();
    }
  }
  void flush() {
    for (int i = 0; i < 4; i++) shiftOut();
  }

 private:
  static constexpr uint32_t kTop = 1u << 24;
  static constexpr uint32_t kBottom = 1u << 15;

  void shiftOut() {
    out_->push_back(uint8_t(low_ >> 24));
    low_ <<= 8;
    range_ <<= 8;
  }

  Bytes* out_ = nullptr;
  uint32_t low_ = 0;
  uint32_t range_ = 0;
};

}  // namespace vokpack
