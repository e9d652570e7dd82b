// BitReader: buffer ownership and the variable-length numbers.
#include "unpack/BitReader.h"

#include <stdlib.h>
#include <string.h>

#include "base/ByteArray.h"

BitReader::BitReader() : buffer(static_cast<uint8_t*>(mustAlloc(kBufferSize + kSlack))) {
  // Cleared once, so bits read past the data are zeros rather than stale heap bytes.
  memset(buffer, 0, kBufferSize + kSlack);
}

BitReader::~BitReader() { free(buffer); }

uint32_t BitReader::readNumber() {
  const uint32_t h = peek16();
  switch (h >> 14) {
    case 0:
      skipBits(6);
      return (h >> 10) & 0x0F;
    case 1:
      if (((h >> 10) & 0x0F) == 0) {
        skipBits(14);
        return 0xFFFFFF00u | ((h >> 2) & 0xFF);
      }
      skipBits(10);
      return (h >> 6) & 0xFF;
    case 2:
      skipBits(2);
      return readBits(16);
    default: {
      skipBits(2);
      const uint32_t high = readBits(16);
      return high << 16 | readBits(16);
    }
  }
}
