// Range decoder: the carry-less normalisation and the guard against ranges below a total.
#include <gtest/gtest.h>

#include "PpmTestStream.h"
#include "unpack/RangeDecoder.h"

namespace {

using ppmtest::Bytes;
using ppmtest::MemorySource;

TEST(RangeDecoder, StartShiftsFourBytesMostSignificantFirst) {
  const Bytes bytes = {0x12, 0x34, 0x56, 0x78, 0x9A};
  MemorySource source(bytes);
  RangeDecoder rc;
  rc.start(&source);
  EXPECT_EQ(rc.code, 0x12345678u);
  EXPECT_EQ(rc.low, 0u);
  EXPECT_EQ(rc.range, 0xFFFFFFFFu);
  EXPECT_EQ(source.position(), 4u);
}

TEST(RangeDecoder, NarrowRangeAcrossATopByteBoundaryIsCutAtTheBoundary) {
  const Bytes bytes = {0, 0, 0, 0, 0xAB, 0xCD};
  MemorySource source(bytes);
  RangeDecoder rc;
  rc.start(&source);
  // [0x00FFFF00, 0x01000100) straddles 0x01000000 and is narrower than 2^15: the range
  // becomes the distance to the boundary (0x100), then one byte is shifted in, after
  // which the interval is wide enough.
  rc.low = 0x00FFFF00;
  rc.range = 0x200;
  rc.normalize();
  EXPECT_EQ(rc.range, 0x10000u);
  EXPECT_EQ(rc.low, 0xFFFF0000u);
  EXPECT_EQ(rc.code, 0xABu);
  EXPECT_EQ(source.position(), 5u);
}

TEST(RangeDecoder, SettledTopBytesAreShiftedOut) {
  const Bytes bytes = {0, 0, 0, 0, 1, 2, 3};
  MemorySource source(bytes);
  RangeDecoder rc;
  rc.start(&source);
  rc.low = 0x12340000;
  rc.range = 0x100;  // [0x12340000, 0x12340100): the top two bytes are settled
  rc.normalize();
  EXPECT_EQ(rc.range, 0x1000000u);
  EXPECT_EQ(rc.low, 0u);
  EXPECT_EQ(rc.code, 0x0102u);
  EXPECT_EQ(source.position(), 6u);
}

TEST(RangeDecoder, CountsBelowATotalLargerThanTheRangeAreRefused) {
  const Bytes bytes = {0, 0, 0, 0};
  MemorySource source(bytes);
  RangeDecoder rc;
  rc.start(&source);
  rc.range = 100;
  EXPECT_EQ(rc.countFor(257), RangeDecoder::kBadCount);
  rc.range = 0x3FFF;
  EXPECT_EQ(rc.countForShift(14), RangeDecoder::kBadCount);
  rc.range = 0;
  rc.normalize();  // a zero range cannot be widened: returns instead of reading forever
  EXPECT_EQ(source.position(), 4u);
}

}  // namespace
