// LzPpmInput: the PPM model's byte input on the LZ decoder's compressed stream. PPM blocks
// start at a byte boundary, so the model takes whole bytes at the bit reader's byte
// position, refilling the buffer when fewer than 30 bytes of it remain.
#pragma once

#include "unpack/RangeDecoder.h"

class LzDecoder;

class LzPpmInput : public PpmByteSource {
 public:
  explicit LzPpmInput(LzDecoder& decoder) : decoder_(decoder) {}
  // Past the end of the data this answers stale or zero bytes and leaves the position
  // beyond inputEnd, where the LZ loop's next refill check ends the file.
  uint8_t takeByte() override;

 private:
  LzDecoder& decoder_;
};
