// Forged standard-filter bytecode: a marker, then solved bytes.
#include "StandardBytecode.h"

#include <stdexcept>
#include <string>

#include "crypt/Crc32.h"

namespace vokpack {

namespace {

// The 40 conditions as a vector: 32 bits of CRC, then 8 bits of check-byte mismatch.
uint64_t conditions(const Bytes& b) {
  uint8_t check = b[0];
  for (size_t i = 1; i < b.size(); i++) check ^= b[i];
  return uint64_t(Crc32Of(b.data(), b.size())) | uint64_t(check) << 32;
}

// The 40 unknown bits: bytes[free .. free + 3] and bytes[0].
void setUnknowns(Bytes& b, size_t free, uint64_t x) {
  for (int i = 0; i < 4; i++) b[free + i] = uint8_t(x >> (8 * i));
  b[0] = uint8_t(x >> 32);
}

}  // namespace

StandardProgramId standardProgramId(StandardFilter kind) {
  switch (kind) {
    case StandardFilter::X86Calls: return {53, 0xAD576887u};
    case StandardFilter::X86CallsJumps: return {57, 0x3CD7E57Eu};
    case StandardFilter::Ia64: return {120, 0x3769893Fu};
    case StandardFilter::Rgb: return {149, 0x1C2C5DC8u};
    case StandardFilter::Audio: return {216, 0xBC85E701u};
    case StandardFilter::Delta: return {29, 0x0E06077Du};
    case StandardFilter::Capitals: return {40, 0x46B9C560u};
  }
  throw std::logic_error("unknown standard filter");
}

bool forgeCrcAndCheck(Bytes& bytes, size_t free, uint32_t crc) {
  setUnknowns(bytes, free, 0);
  const uint64_t base = conditions(bytes);
  // Column i: how flipping unknown bit i changes the conditions (linear part of the map).
  uint64_t column[40];
  for (int i = 0; i < 40; i++) {
    setUnknowns(bytes, free, uint64_t(1) << i);
    column[i] = conditions(bytes) ^ base;
  }
  // Gaussian elimination on rows = conditions; each row holds its 40 coefficients and,
  // in bit 40, the wanted value.
  uint64_t row[40];
  const uint64_t want = (uint64_t(crc) ^ base) & ((uint64_t(1) << 40) - 1);  // check part wants 0
  for (int r = 0; r < 40; r++) {
    row[r] = ((want >> r) & 1) << 40;
    for (int i = 0; i < 40; i++) row[r] |= ((column[i] >> r) & 1) << i;
  }
  for (int c = 0, r = 0; c < 40; c++, r++) {
    int pivot = r;
    while (pivot < 40 && !((row[pivot] >> c) & 1)) pivot++;
    if (pivot == 40) return false;
    std::swap(row[r], row[pivot]);
    for (int k = 0; k < 40; k++)
      if (k != r && ((row[k] >> c) & 1)) row[k] ^= row[r];
  }
  uint64_t x = 0;
  for (int i = 0; i < 40; i++) x |= ((row[i] >> 40) & 1) << i;
  setUnknowns(bytes, free, x);
  return conditions(bytes) == uint64_t(crc);
}

Bytes standardBytecode(StandardFilter kind) {
  const StandardProgramId id = standardProgramId(kind);
  Bytes bytes(id.length, 0);
  const std::string marker = "vokpack standard filter " + std::to_string(int(kind)) + " ";
  for (size_t i = 1; i < id.length; i++) bytes[i] = uint8_t(marker[(i - 1) % marker.size()]);
  for (size_t free = id.length - 4; free >= 1; free--)
    if (forgeCrcAndCheck(bytes, free, id.crc)) return bytes;
  throw std::logic_error("no solution for standard bytecode");
}

}  // namespace vokpack
