// RangeDecoder: start and normalisation of the carry-less range decoder.
#include "unpack/RangeDecoder.h"

void RangeDecoder::start(PpmByteSource* source) {
  source_ = source;
  low = code = 0;
  range = 0xFFFFFFFFu;
  for (int i = 0; i < 4; i++) code = (code << 8) | source_->takeByte();
}

// Bytes are shifted in while the top byte of the interval is settled; an interval that
// straddles a top-byte boundary but has become too narrow is cut at the boundary (the
// carry-less rule). A zero range only follows damaged input: shifting could never widen
// it, so the loop stops and the next countFor fails.
void RangeDecoder::normalizeSlow() {
  while (range != 0) {
    if ((low ^ (low + range)) >= kTop) {
      if (range >= kBottom) break;
      range = (0 - low) & (kBottom - 1);
    }
    shiftIn();
  }
}
