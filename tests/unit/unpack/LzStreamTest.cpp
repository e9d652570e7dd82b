// Hand-built streams for the decoder's edge cases. Each stream is written with the test
// bit writer and fixed-width codes (main symbols as 9-bit numbers, distance slots as 6,
// low-distance and repeat-length symbols as 5), with the intended code beside the calls.
#include <gtest/gtest.h>
#include <string.h>
#include <time.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include "LzTestStreams.h"

using lztest::Bits;
using lztest::Bytes;
using lztest::Harness;

namespace {

// Appends a match the way the format defines it: byte by byte from `distance` back,
// zeros before the start of the data (the window starts cleared).
void copyFrom(std::string& out, uint32_t distance, uint32_t length) {
  for (uint32_t i = 0; i < length; i++)
    out += out.size() >= distance ? out[out.size() - distance] : '\0';
}

std::string sixteenLetters() { return "ABCDEFGHIJKLMNOP"; }

}  // namespace

TEST(LzStream, Code258BeforeAnyMatchWritesNothing) {
  Bits b;
  b.uniformTables().literal('a').main(258).literal('b').endOfFileDropTables();
  Harness h;
  EXPECT_EQ(h.decode(b.done(), 10), "ab");
}

TEST(LzStream, RepeatCodesRotateTheRecentDistances) {
  Bits b;
  b.uniformTables().literals(sixteenLetters());
  // Short matches (code 263: distance 1 + 2 extra bits, length 2) push 4, 3, 2, 1:
  // recent = (1, 2, 3, 4).
  for (uint32_t d : {4u, 3u, 2u, 1u}) b.main(263).put(d - 1, 2);
  // 261 takes recent[2] = 3 and moves it to the front: (3, 1, 2, 4). Length slot 0 = 2.
  b.main(261).repLen(0);
  // 259 leaves the order as it is and uses 3; 260 uses 1 -> (1, 3, 2, 4);
  // 262 uses 4 -> (4, 1, 3, 2); 262 again uses 2. Length slot 9: 2 + 10 + 1 extra bit.
  b.main(259).repLen(0);
  b.main(260).repLen(0);
  b.main(262).repLen(0);
  b.main(262).repLen(9).put(1, 1);
  b.endOfFileDropTables();

  std::string want = sixteenLetters();
  for (uint32_t d : {4u, 3u, 2u, 1u}) copyFrom(want, d, 2);
  copyFrom(want, 3, 2);
  copyFrom(want, 3, 2);
  copyFrom(want, 1, 2);
  copyFrom(want, 4, 2);
  copyFrom(want, 2, 13);
  Harness h;
  EXPECT_EQ(h.decode(b.done(), 1000), want);
}

TEST(LzStream, LongDistancesGetTheLengthBonusButRepeatsDoNot) {
  struct Case {
    uint32_t distance, slot, high, low, highBits, length;
  };
  // distance - 1 = slot base + (high << 4) + low. Length slot 0 codes 3.
  const Case cases[] = {
      {8191, 25, 127, 14, 7, 3},      // base 6144, 11 extra bits: no bonus
      {8192, 25, 127, 15, 7, 4},      // +1 from 8,192
      {262143, 35, 4095, 14, 12, 4},  // base 196608, 16 extra bits
      {262144, 35, 4095, 15, 12, 5},  // +2 from 262,144
  };
  for (const Case& c : cases) {
    Bits b;
    b.uniformTables().literal('x');
    b.main(271).dist(c.slot).put(c.high, c.highBits).low(c.low);
    b.main(259).repLen(1);  // the same distance again: length 1 + 2 = 3, never a bonus
    b.literal('y').endOfFileDropTables();
    Harness h;
    const std::string got = h.decode(b.done(), 100);
    EXPECT_EQ(got, "x" + std::string(c.length + 3, '\0') + "y") << "distance " << c.distance;
  }
}

TEST(LzStream, LowDistanceSixteenMakesTheNextFifteenLongDistancesReuseTheCarry) {
  std::string letters(64, ' ');
  for (int i = 0; i < 64; i++) letters[i] = char(0x40 + i);
  Bits b;
  b.uniformTables().literals(letters);
  // Distance slot 10: base 32, 4 extra bits that are all low bits: distance = 33 + q.
  b.main(271).dist(10).low(5);   // q = 5: distance 38, carry 5
  b.main(271).dist(10).low(16);  // 16: distance 33 + carry, 15 reuses follow
  for (int i = 0; i < 15; i++) b.main(272).dist(10);  // length slot 1 = 4, no low symbol
  b.main(271).dist(10).low(0);   // read again: distance 33
  b.main(271).dist(3);           // a short slot (distance 4) never touches the carry
  b.endOfFileDropTables();

  std::string want = letters;
  copyFrom(want, 38, 3);
  copyFrom(want, 38, 3);
  for (int i = 0; i < 15; i++) copyFrom(want, 38, 4);
  copyFrom(want, 33, 3);
  copyFrom(want, 4, 3);
  Harness h;
  EXPECT_EQ(h.decode(b.done(), 1000), want);
}

TEST(LzStream, EndOfBlockFormsDecideWhetherTheNextSolidFileReadsTables) {
  Harness h;
  Bits first;
  first.uniformTables().literals("ab").newTables().literal('c').endOfFileKeepTables();  // "1", then "00"
  EXPECT_EQ(h.decode(first.done(), 10), "abc");
  Bits second;  // no table block: the kept tables decode it
  second.literals("de").main(263).put(3, 2).endOfFileDropTables();  // distance 4, then "01"
  EXPECT_EQ(h.decode(second.done(), 10, true), "debc");
  Bits third;  // after "01" the file starts with a table block
  third.uniformTables().literal('f').endOfFileDropTables();
  EXPECT_EQ(h.decode(third.done(), 10, true), "f");
}

TEST(LzStream, FilesWithoutAnEndCodeStopAtTheirDeclaredSize) {
  // A writer may end a file's data right after its last symbol. What the decoder would
  // read beyond it (padding bits, bytes past the packed data) is no part of the file:
  // it must be neither written nor counted, and must not move the window or the recent
  // distances on which the next file of a solid set builds.
  for (size_t padding : {size_t(0), size_t(8)}) {
    Harness h;
    Bits first;
    first.uniformTables().literals("hello");
    EXPECT_EQ(h.decode(first.done(padding), 5), "hello");
    EXPECT_FALSE(h.decoder.outputDamaged()) << "padding " << padding;
    Bits second;  // the kept tables; distance 5 reaches back into the first file
    second.main(271).dist(4).put(0, 1).main(259).repLen(1);  // length 3, then 3 again
    EXPECT_EQ(h.decode(second.done(padding), 6, true), "helloh");
    EXPECT_FALSE(h.decoder.outputDamaged()) << "padding " << padding;
    Bits third;  // repeat distance 5 still at the front; the last file of the set
    third.main(259).repLen(0).literal('!');
    EXPECT_EQ(h.decode(third.done(padding), 3, true), "el!");
    EXPECT_FALSE(h.decoder.outputDamaged()) << "padding " << padding;
  }
}

TEST(LzStream, SolidFilesShareTheWindowAndRecentDistances) {
  Harness h;
  Bits first;
  first.uniformTables().literals("hello").main(263).put(2, 2).endOfFileKeepTables();  // distance 3
  std::string all = "hello";
  copyFrom(all, 3, 2);
  EXPECT_EQ(h.decode(first.done(), 10), all);
  // Distance slot 4 (base 4, 1 extra bit): distance 6, reaching into the first file;
  // then 259 repeats distance 6 with length 2.
  Bits second;
  second.main(271).dist(4).put(1, 1).main(259).repLen(0).endOfFileKeepTables();
  const size_t firstSize = all.size();
  copyFrom(all, 6, 3);
  copyFrom(all, 6, 2);
  EXPECT_EQ(h.decode(second.done(), 10, true), all.substr(firstSize));
}

TEST(LzStream, VersionsOtherThan29And36DecodeNothing) {
  Bits b;
  b.uniformTables().literals("abc").endOfFileDropTables();
  for (int version : {20, 26, 30}) {
    Harness h;
    EXPECT_EQ(h.decode(b.done(), 10, false, version), "") << version;
  }
  Harness h;
  EXPECT_EQ(h.decode(b.done(), 10, false, 36), "abc");
}

TEST(LzStream, RefillAppendsUpTo16384AndCompactsAbove) {
  Bytes data(100000);
  for (size_t i = 0; i < data.size(); i++) data[i] = uint8_t(i * 7 + (i >> 8));
  Harness h;
  h.stream.fromMemory(data.data(), data.size());
  LzDecoder& d = h.decoder;
  d.resetState(false);
  ASSERT_TRUE(d.refillInput());
  EXPECT_EQ(d.inputEnd, 32768);
  EXPECT_EQ(d.refillMark, 32768 - 30);

  d.input.bytePos = 16384;  // at the limit: the buffer stays, nothing fits behind it
  ASSERT_TRUE(d.refillInput());
  EXPECT_EQ(d.input.bytePos, 16384);
  EXPECT_EQ(d.inputEnd, 32768);

  d.input.bytePos = 16385;  // above it: unread bytes move to the front, the rest refills
  ASSERT_TRUE(d.refillInput());
  EXPECT_EQ(d.input.bytePos, 0);
  EXPECT_EQ(d.inputEnd, 16383 + ((32768 - 16383) & ~15));
  EXPECT_EQ(d.input.buffer[0], data[16385]);
  EXPECT_EQ(d.input.buffer[16383], data[32768]);

  d.input.bytePos = d.inputEnd + 1;  // past the data: fails without reading
  EXPECT_FALSE(d.refillInput());
}

TEST(LzStream, ShortReadsOfAnySizeDecodeTheSame) {
  Bits b;
  b.uniformTables();
  std::string want;
  for (int i = 0; i < 20000; i++) {
    b.literal(uint8_t('a' + i % 23));
    want += char('a' + i % 23);
  }
  b.endOfFileDropTables();
  // Reads end early only at the end of the data or of a volume part, so pieces are at
  // least one cipher block.
  for (uint32_t piece : {0u, 16u, 48u, 4099u}) {
    Harness h;
    EXPECT_TRUE(h.decode(b.done(), 20000, false, 29, piece) == want) << "piece " << piece;
  }
}

TEST(LzStream, ItemThatFillsTheWindowUpToTheFlushedPositionIsNotLost) {
  // 4,194,044 bytes leave exactly 260 free before flushedPos (still 0): the loop's check
  // (fewer than 260) does not flush, and a 260-byte match would meet flushedPos.
  Bits b;
  b.uniformTables().literal('a');
  b.main(298).put(31, 5).dist(0);  // length slot 27: 224 + 31 + 3 = 258, distance 1
  const uint32_t matches = (4194044 - 1 - 253) / 258;  // 16,254 more of them: code 258
  for (uint32_t i = 1; i < matches; i++) b.main(258);
  b.main(298).put(26, 5).dist(0);  // 224 + 26 + 3 = 253
  // Length 258 at distance 262,144 (slot 35, 4095 << 4 | 15): +2 bonus = 260.
  b.main(298).put(31, 5).dist(35).put(4095, 12).low(15);
  b.literal('z').endOfFileDropTables();
  Harness h;
  const std::string got = h.decode(b.done(), 4194305);
  ASSERT_EQ(got.size(), 4194305u);
  EXPECT_EQ(got.find_first_not_of('a'), 4194304u);
  EXPECT_EQ(got.back(), 'z');
}

TEST(LzStream, DamagedStreamsEndSafely) {
  Bits good;
  good.uniformTables().literals("some text that repeats, some text that repeats");
  good.main(280).dist(20).put(0, 9).low(3).endOfFileDropTables();
  const Bytes base = good.done(0);
  uint32_t seed = 12345;
  auto next = [&] { return seed = seed * 1103515245u + 12345u; };
  for (int round = 0; round < 300; round++) {
    Bytes damaged = base;
    if (round % 3 == 0) damaged.resize(next() % damaged.size());
    for (int k = 0; k < 1 + round % 5; k++)
      if (!damaged.empty()) damaged[next() % damaged.size()] ^= uint8_t(1 << (next() % 8));
    Harness h;
    const std::string got = h.decode(damaged, 5000);
    EXPECT_LE(got.size(), 5000u);
  }
  for (int round = 0; round < 50; round++) {  // noise from the first byte on
    Bytes noise(2000 + round * 37);
    for (uint8_t& x : noise) x = uint8_t(next() >> 16);
    Harness h;
    EXPECT_LE(h.decode(noise, 1 << 20).size(), size_t(1) << 20);
  }
}

double threadSeconds() {
#ifdef _WIN32
  FILETIME created, ended, kernel, user;
  GetThreadTimes(GetCurrentThread(), &created, &ended, &kernel, &user);
  auto ticks = [](const FILETIME& t) { return (uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
  return double(ticks(kernel) + ticks(user)) * 1e-7;
#else
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
#endif
}

TEST(LzStream, PathologicalCodesAreNotThousandsOfTimesSlower) {
  // Baseline: literals with 9-bit codes. Pathological: an over-full table in which every
  // main symbol has a 15-bit code, so every look-up takes the long path.
  const int items = 200000;
  Bits normal;
  normal.uniformTables();
  for (int i = 0; i < items; i++) normal.literal('q');
  normal.endOfFileDropTables();

  Bits slow;
  slow.align().put(0, 2);
  for (int i = 0; i < 20; i++) slow.put(5, 4);
  for (int i = 0; i < 404; i++) slow.put(15, 5);
  // In this over-full code the 15-bit value 0 decodes as main symbol 0, a literal.
  for (int i = 0; i < items; i++) slow.put(0, 15);
  // Processor time of this thread: what the decode costs, not how long the machine's
  // load kept it waiting.
  auto timeOf = [](const Bytes& packed, int64_t size) {
    Harness h;
    const double start = threadSeconds();
    h.decode(packed, size);
    return threadSeconds() - start;
  };
  const double base = timeOf(normal.done(), items);
  const double hard = timeOf(slow.done(), items);
  EXPECT_LT(hard, base * 100 + 0.5) << base << " s vs " << hard << " s";
}

TEST(LzStream, FarMatchReadsTheBytesJustAheadOfTheWritePosition) {
  // A distance just under the window size reads the bytes right behind the previous
  // match's end (here never written: zeros). Copying a match in wide steps must leave
  // them as they were.
  Bits b;
  b.uniformTables().literals(sixteenLetters());
  b.main(284).put(2, 2).dist(7).put(3, 2);  // length slot 13: 20 + 2 + 3 = 25; slot 7: 12 + 1 + 3 = 16
  // Distance 4,194,301 (slot 59, base 3,932,160: 16383 << 4 | 12), length 3 + 2 = 5.
  b.main(271).dist(59).put(16383, 14).low(12);
  b.literal('z').endOfFileDropTables();
  std::string want = sixteenLetters();
  copyFrom(want, 16, 25);
  want += std::string(5, '\0') + "z";
  Harness h;
  EXPECT_EQ(h.decode(b.done(), 100), want);
}

TEST(LzStream, FarMatchIntoThePreviousLapReadsItsSourceBeforeLaterItemsWriteThere) {
  // Copies may wait while later items decode. A distance just under the window size
  // reads bytes k ahead of the write position, which the literals that follow overwrite:
  // the copy must still see them as they were (zeros), whatever match waits before it.
  // The padding keeps the items in one run, far from the end of the input.
  for (uint32_t k : {1u, 3u, 8u, 40u, 300u, 5000u}) {
    Bits b;
    b.uniformTables().literals(sixteenLetters());
    b.main(284).put(2, 2).dist(7).put(3, 2);  // length 25 at distance 16
    // Distance W - k: slot 59 (base 3,932,160), distance - 1 = base + (high << 4) + low.
    const uint32_t rest = (kWindowSize - k - 1) - 3932160;
    b.main(271).dist(59).put(rest >> 4, 14).low(rest & 15);  // length 3 + 2 = 5
    const std::string after(k + 20, 'y');
    b.literals(after).endOfFileDropTables();
    std::string want = sixteenLetters();
    copyFrom(want, 16, 25);
    want += std::string(5, '\0') + after;
    Harness h;
    EXPECT_EQ(h.decode(b.done(64), int64_t(want.size())), want) << "distance W - " << k;
  }
}

TEST(LzStream, MatchCopiesEqualTheByteWiseDefinitionAroundTheWindowsEnd) {
  // The window is circular: byte k of a match is window[(dest - distance + k) mod size],
  // read after bytes 0..k-1 were written. The copy takes wide steps where it can; every
  // case must end with the same window as the byte-wise definition.
  constexpr uint32_t W = kWindowSize;
  const struct {
    uint32_t dest, distance, length;
  } cases[] = {
      {1000, 1, 30},          {1000, 5, 40},           {1000, 8, 3},         // repeats, short
      {100, 0x100000, 258},   {2000, 0x3FF000, 100},                         // source at the end
      {10, 20, 2},            {10, 15, 20},                                  // ... short, or across it
      {1000, W - 3, 20},      {1000, W - 30, 20},      {1000, W - 40, 20},   // just ahead of dest
      {5000, W + 3, 100},     {5000, W, 50},           {50, 2 * W + 9, 287}, // PPM distances past W
      {W - 10, 100, 30},      {W - 40, 100, 30},       {W - 300, 4, 287},    // dest near the end
  };
  Harness h;
  std::vector<uint8_t> pattern(W);
  uint32_t x = 12345;
  for (auto& b : pattern) b = uint8_t((x = x * 1103515245u + 12345u) >> 24);
  for (const auto& c : cases) {
    std::vector<uint8_t> want = pattern;
    for (uint32_t k = 0; k < c.length; k++) want[(c.dest + k) % W] = want[(c.dest - c.distance + k) % W];
    memcpy(h.decoder.window, pattern.data(), W);
    h.decoder.writePos = c.dest;
    h.decoder.copyMatch(c.length, c.distance);
    EXPECT_EQ(h.decoder.writePos % W, (c.dest + c.length) % W) << c.dest << " " << c.distance;
    EXPECT_EQ(memcmp(h.decoder.window, want.data(), W), 0) << "dest " << c.dest << " distance " << c.distance
                                                            << " length " << c.length;
  }
}
