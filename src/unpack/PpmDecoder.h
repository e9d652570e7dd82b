// PpmDecoder: the byte decoder of PPM blocks. It reads a block header, restarts the range
// decoder and decodes bytes through the shared PpmModel. The model survives from block
// to block (and across the files of a solid archive) until a header asks for a new one.
//
// Input is untrusted: decodeByte answers -1 whenever the stream leads the model to a
// state it cannot continue from, and keeps answering -1 until a header starts a model.
#pragma once

#include "base/Types.h"
#include "unpack/PpmModel.h"
#include "unpack/RangeDecoder.h"

class PpmDecoder {
 public:
  // Reads the header byte (bit 7 already seen by the caller) and what follows. May change
  // escape, the byte the LZ loop treats as the PPM escape.
  bool readPpmHeader(PpmByteSource& source, int32_t& escape);
  int decodeByte();
  // The item loop decodes a byte itself and, when it is no plain byte (the escape or -1),
  // hands it back: the next takeByte answers it instead of decoding.
  void unread(int value) {
    pending_ = value;
    hasPending_ = true;
  }
  int takeByte() {
    if (!hasPending_) return decodeByte();
    hasPending_ = false;
    return pending_;
  }
  // Frees the heap; the model is gone until a header builds a new one.
  void stopAllocator();

  const PpmModel& model() const { return model_; }

 private:
  PpmModel model_;
  RangeDecoder coder_;
  int pending_ = 0;
  bool hasPending_ = false;
};
