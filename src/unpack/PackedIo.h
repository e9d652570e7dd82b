// What the decoders need from the world: packed bytes in, unpacked bytes out. The
// archive's packed stream implements it (volumes, decryption, CRCs and progress stay on
// that side); tests and benchmarks may feed the decoders from memory through it too.
#pragma once

#include "base/Types.h"

class PackedIo {
 public:
  // Bytes delivered into buffer, 0 at the end of the packed data, or -1 on a read error.
  // Decrypting implementations may write up to the next multiple of 16 past the count.
  virtual int32_t readPacked(uint8_t* buffer, uint32_t count) = 0;
  // Takes size decoded bytes.
  virtual void writeUnpacked(const uint8_t* data, uint32_t size) = 0;

 protected:
  ~PackedIo() = default;
};
