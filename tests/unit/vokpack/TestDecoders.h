// Test-side readers of what the writer makes, kept independent of the writer's code:
// the Unicode part decoder written from the name-field algorithm, and a walker that
// splits an archive into blocks by their prefixes and sizes.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

namespace writertest {

using Bytes = std::vector<uint8_t>;

// Decodes the compressed Unicode part E against the base text, with room for n units
// (the decoded text is at most n - 1 units long).
std::u16string decodeUnicodePart(const Bytes& base, const Bytes& e, size_t n = 1024);

inline uint16_t le16(const Bytes& b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }
inline uint32_t le32(const Bytes& b, size_t at) { return uint32_t(le16(b, at) | uint32_t(le16(b, at + 2)) << 16); }

struct WalkedBlock {
  size_t offset = 0;
  uint8_t type = 0;
  uint16_t flags = 0;
  uint16_t hdrSize = 0;
  bool crcOk = false;        // hdrCrc matches the CRC-32 of bytes 2 to hdrSize
  Bytes header;              // hdrSize bytes
  Bytes data;                // packed data of file and service blocks
  // File and service blocks:
  uint64_t packedSize = 0, unpackedSize = 0;
  uint32_t dataCrc = 0, dosTime = 0, attributes = 0;
  Bytes name;
};

// Walks blocks from the signature at the given offset to the end block (included).
std::vector<WalkedBlock> walkArchive(const Bytes& file, size_t start = 0);

}  // namespace writertest
