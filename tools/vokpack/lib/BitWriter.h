// BitWriter: most-significant-bit-first output, the mirror of the module's bit input.
#pragma once

#include <stdint.h>

#include "Bytes.h"

namespace vokpack {

class BitWriter {
 public:
  // Appends the low `count` bits of value (count 0 to 32), highest first.
  void put(uint32_t value, unsigned count) {
    for (unsigned i = count; i > 0;) {
      const unsigned take = i > 24 ? 24 : i;
      i -= take;
      acc_ = acc_ << take | ((value >> i) & ((1u << take) - 1));
      bits_ += take;
      while (bits_ >= 8) {
        bits_ -= 8;
        out_.push_back(uint8_t(acc_ >> bits_));
      }
    }
  }
  // Pads with zero bits to the next byte boundary.
  void align() {
    if (bits_ > 0) put(0, 8 - bits_);
  }
  uint64_t bitCount() const { return uint64_t(out_.size()) * 8 + bits_; }
  // The bytes so far, the last one padded with zero bits.
  Bytes finish() {
    align();
    Bytes done;
    done.swap(out_);
    acc_ = 0;
    bits_ = 0;
    return done;
  }

 private:
  Bytes out_;
  uint64_t acc_ = 0;
  unsigned bits_ = 0;
};

}  // namespace vokpack
