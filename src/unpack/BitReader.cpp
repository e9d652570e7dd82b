// BitReader: buffer ownership.
#include "unpack/BitReader.h"

#include <stdlib.h>
#include <string.h>

#include "base/ByteArray.h"

BitReader::BitReader() : buffer(static_cast<uint8_t*>(mustAlloc(kBufferSize + kSlack))) {
  // Cleared once, so bits read past the data are zeros rather than stale heap bytes.
  memset(buffer, 0, kBufferSize + kSlack);
}

BitReader::~BitReader() { free(buffer); }
