// Test helpers for PPM streams: a byte source over memory, and a reader that walks a
// stream of PPM blocks the way the LZ loop treats PPM items (escapes included), so the
// model can be checked on its own before it sits inside the LZ decoder.
#pragma once

#include <stdint.h>

#include <vector>

#include "unpack/PpmDecoder.h"

namespace ppmtest {

using Bytes = std::vector<uint8_t>;

class MemorySource : public PpmByteSource {
 public:
  explicit MemorySource(const Bytes& bytes) : bytes_(bytes) {}
  uint8_t takeByte() override {
    const size_t at = pos_++;
    return at < bytes_.size() ? bytes_[at] : 0;
  }
  size_t position() const { return pos_; }

 private:
  const Bytes& bytes_;
  size_t pos_ = 0;
};

struct StreamResult {
  Bytes out;
  bool ended = false;      // escape 2 reached
  bool failed = false;     // a header or the model failed
  int blocks = 0;          // headers read
  std::vector<Bytes> filters;  // bodies after escape 3 (header byte and length decoded)
};

// Reads blocks from source through decoder until escape 2, a failure or maxBytes output.
StreamResult readPpmStream(PpmDecoder& decoder, MemorySource& source, int32_t& escape,
                           size_t maxBytes = SIZE_MAX);

}  // namespace ppmtest

namespace ppmtest {

// Sample data, reproducible from a seed.
Bytes textSample(size_t size, uint32_t seed);      // word-like text with lines
Bytes binarySample(size_t size, uint32_t seed);    // records of little-endian fields
Bytes randomSample(size_t size, uint32_t seed);
Bytes allByteValues(size_t rounds);                // 0..255 repeated, then shuffled runs

}  // namespace ppmtest
