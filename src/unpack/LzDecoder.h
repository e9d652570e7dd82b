// LzDecoder: the decoder of compression version 29 (LZ with Huffman tables, filters and
// PPM blocks). It pulls packed bytes from a PackedStream and pushes unpacked bytes back
// into it. One decoder serves a whole extraction run, so solid archives keep its state.
#pragma once

#include "base/Types.h"

class PackedStream;

class LzDecoder {
 public:
  explicit LzDecoder(PackedStream& stream);
  ~LzDecoder();
  LzDecoder(const LzDecoder&) = delete;
  LzDecoder& operator=(const LzDecoder&) = delete;

  void init(uint32_t windowSize);
  void setExpectedSize(int64_t size) { expectedSize_ = size; }
  // Decodes one entry. Versions other than 29 and 36 decode nothing.
  void decompress(int version, bool solid);

 private:
  PackedStream& stream_;
  int64_t expectedSize_ = 0;
};
