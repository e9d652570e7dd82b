// CRC-32: known values and equality with the plain byte-wise definition for every
// alignment and length around the block boundaries of both fast paths (the braided table
// loop and, where the processor has it, carry-less multiplication folding).
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "crypt/Crc32.h"
#include "crypt/CrcFold.h"
#include "support/TestBytes.h"

namespace {

// The definition, bit by bit, independent of any table.
uint32_t bitwiseCrc(uint32_t crc, const uint8_t* data, size_t count) {
  for (size_t i = 0; i < count; i++) {
    crc ^= data[i];
    for (int bit = 0; bit < 8; bit++) crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
  }
  return crc;
}

TEST(Crc32, KnownValues) {
  EXPECT_EQ(~UpdateCrc(0xFFFFFFFFu, "abc", 3), 0x352441C2u);
  EXPECT_EQ(Crc32Of("123456789", 9), 0xCBF43926u);
  EXPECT_EQ(Crc32Of("", 0), 0u);
}

TEST(Crc32, ZeroCountReturnsTheRunningValueUnchanged) {
  EXPECT_EQ(UpdateCrc(0x12345678u, "x", 0), 0x12345678u);
  EXPECT_EQ(UpdateCrc(0xFFFFFFFFu, nullptr, 0), 0xFFFFFFFFu);
}

typedef uint32_t (*CrcFunction)(uint32_t, const void*, size_t);

uint32_t foldThenTable(uint32_t crc, const void* data, size_t count) {
  const size_t whole = count & ~size_t(15);
  if (whole < 64) return UpdateCrcByTable(crc, data, count);
  crc = CrcFold(crc, static_cast<const uint8_t*>(data), whole);
  return UpdateCrcByTable(crc, static_cast<const uint8_t*>(data) + whole, count - whole);
}

void expectEveryAlignmentAndLength(CrcFunction crcOf) {
  const std::vector<uint8_t> data = randomBytes(1200, 7);
  // Lengths straddle the word and block sizes of the table loop (up to 6 words of 8) and
  // the 16-, 64- and 256-byte steps of folding.
  for (size_t offset = 0; offset < 16; offset++) {
    for (size_t length = 0; length <= 1100; length++) {
      const uint32_t start = 0xFFFFFFFFu ^ static_cast<uint32_t>(length * 2654435761u);
      ASSERT_EQ(crcOf(start, data.data() + offset, length),
                bitwiseCrc(start, data.data() + offset, length))
          << "offset " << offset << " length " << length;
    }
  }
}

TEST(Crc32, EveryAlignmentAndLengthEqualsTheByteWiseDefinition) {
  expectEveryAlignmentAndLength(UpdateCrc);
  expectEveryAlignmentAndLength(UpdateCrcByTable);
}

TEST(Crc32, FoldingEqualsTheByteWiseDefinition) {
  if (!CrcFoldAvailable()) GTEST_SKIP() << "no carry-less multiply on this processor";
  expectEveryAlignmentAndLength(foldThenTable);
  const std::vector<uint8_t> data = randomBytes(1 << 20, 3);
  EXPECT_EQ(CrcFold(0xFFFFFFFFu, data.data(), data.size()),
            bitwiseCrc(0xFFFFFFFFu, data.data(), data.size()));
}

TEST(Crc32, SplitFeedsEqualOneFeed) {
  const std::vector<uint8_t> data = randomBytes(100000, 11);
  const uint32_t whole = UpdateCrc(0xFFFFFFFFu, data.data(), data.size());
  EXPECT_EQ(whole, bitwiseCrc(0xFFFFFFFFu, data.data(), data.size()));
  for (size_t split : {1u, 7u, 48u, 4095u, 65537u}) {
    uint32_t crc = UpdateCrc(0xFFFFFFFFu, data.data(), split);
    crc = UpdateCrc(crc, data.data() + split, data.size() - split);
    EXPECT_EQ(crc, whole) << "split at " << split;
  }
}

}  // namespace
