// The PPM model: block headers, a hand-worked decode, round trips through the writer's
// encoder (which shares the model but not the range decoder or the escape handling), and
// damaged streams.
#include <gtest/gtest.h>

#include <string>

#include "PpmEncoder.h"
#include "PpmTestStream.h"
#include "unpack/PpmDecoder.h"

namespace {

using ppmtest::Bytes;
using ppmtest::MemorySource;
using vokpack::PpmEncoder;
using vokpack::PpmOptions;

// ---- headers ---------------------------------------------------------------------------

TEST(PpmHeader, NewModelOrderAndHeapComeFromTheFirstBytes) {
  struct Case {
    Bytes bytes;
    bool ok;
    int order;
    uint32_t mb;
  } cases[] = {
      {{0xBF, 9, 0, 0, 0, 0}, true, 64, 10},  // order 32 -> 64, heap 10 MB
      {{0xA1, 0, 0, 0, 0, 0}, true, 2, 1},
      {{0xAF, 255, 0, 0, 0, 0}, true, 16, 256},
      {{0xB0, 0, 0, 0, 0, 0}, true, 19, 1},   // 17 -> 19
      {{0xA0, 0, 0, 0, 0, 0}, false, 0, 0},   // order 1: fails and frees the heap
  };
  for (const Case& c : cases) {
    PpmDecoder decoder;
    MemorySource source(c.bytes);
    int32_t escape = 2;
    EXPECT_EQ(decoder.readPpmHeader(source, escape), c.ok) << int(c.bytes[0]);
    EXPECT_EQ(source.position(), 6u);
    EXPECT_EQ(escape, 2);
    if (!c.ok) {
      EXPECT_FALSE(decoder.model().heap.exists());
      continue;
    }
    EXPECT_EQ(decoder.model().orderLimit, c.order);
    EXPECT_EQ(decoder.model().heap.size(), c.mb << 20);
  }
}

TEST(PpmHeader, ContinuationNeedsAModelAndEscapeFlagSetsTheEscapeByte) {
  PpmDecoder decoder;
  int32_t escape = 2;
  const Bytes orphan = {0xC0, 7, 0, 0, 0, 0};  // continue, escape 7: no model yet
  MemorySource s1(orphan);
  EXPECT_FALSE(decoder.readPpmHeader(s1, escape));
  EXPECT_EQ(escape, 2);

  const Bytes fresh = {0xE5, 0, 0x99, 0, 0, 0, 0};  // new model order 6, 1 MB, escape 0x99
  MemorySource s2(fresh);
  EXPECT_TRUE(decoder.readPpmHeader(s2, escape));
  EXPECT_EQ(escape, 0x99);
  EXPECT_EQ(s2.position(), 7u);

  const Bytes more = {0x80, 0, 0, 0, 0};
  MemorySource s3(more);
  EXPECT_TRUE(decoder.readPpmHeader(s3, escape));
  EXPECT_EQ(s3.position(), 5u);
}

TEST(PpmHeader, OrderOneFreesTheModelForGood) {
  PpmDecoder decoder;
  int32_t escape = 2;
  const Bytes fresh = {0xA5, 0, 0, 0, 0, 0};
  MemorySource s1(fresh);
  ASSERT_TRUE(decoder.readPpmHeader(s1, escape));
  const Bytes one = {0xA0, 3, 0, 0, 0, 0};
  MemorySource s2(one);
  EXPECT_FALSE(decoder.readPpmHeader(s2, escape));
  // Nothing may decode from the freed heap: neither straight on nor after a continuation.
  EXPECT_EQ(decoder.decodeByte(), -1);
  const Bytes more = {0x80, 0, 0, 0, 0};
  MemorySource s3(more);
  EXPECT_FALSE(decoder.readPpmHeader(s3, escape));
  EXPECT_EQ(decoder.decodeByte(), -1);
}

// ---- a decode worked by hand ------------------------------------------------------------

TEST(PpmDecode, FirstTwoSymbolsOfAFreshModel) {
  // Fresh order-0 context: 256 states of freq 1, freqSum 257.
  //   range = 0xFFFFFFFF / 257 = 0xFF00FF; 'A' (65) owns counts [65, 66): low = 0x40BF40BF.
  //   'A' gains 4 (freq 5 > 1) and swaps with state 64; freqSum 261.
  //   range = 0xFF00FF / 261 = 64030; 'A' now owns [64, 69): code = low + 64 * 64030.
  // Neither normalisation shifts a byte (the intervals straddle top-byte boundaries and
  // stay wider than 2^15).
  const Bytes stream = {0xA5, 0x00, 0x40, 0xFD, 0xC8, 0x3F};
  PpmDecoder decoder;
  MemorySource source(stream);
  int32_t escape = 2;
  ASSERT_TRUE(decoder.readPpmHeader(source, escape));
  EXPECT_EQ(decoder.decodeByte(), 'A');
  EXPECT_EQ(decoder.decodeByte(), 'A');
  EXPECT_EQ(source.position(), 6u);
  EXPECT_EQ(decoder.model().heap.textPos, 2u);  // both bytes recorded in the text area
}

// ---- round trips -----------------------------------------------------------------------

struct TripCase {
  std::string name;
  Bytes data;
  PpmOptions options;
};

Bytes decodeAll(const Bytes& stream, ppmtest::StreamResult* details = nullptr) {
  PpmDecoder decoder;
  MemorySource source(stream);
  int32_t escape = 2;
  ppmtest::StreamResult r = ppmtest::readPpmStream(decoder, source, escape);
  EXPECT_TRUE(r.ended);
  EXPECT_FALSE(r.failed);
  EXPECT_EQ(source.position(), stream.size());  // the decoder read exactly what was written
  if (details) *details = r;
  return r.out;
}

PpmOptions opts(int order, int mb, bool matches = true, int escape = -1) {
  PpmOptions o;
  o.order = order;
  o.memoryMb = mb;
  o.matches = matches;
  o.escape = escape;
  return o;
}

class PpmRoundTrip : public ::testing::TestWithParam<TripCase> {};

TEST_P(PpmRoundTrip, DecodesWhatTheEncoderWrote) {
  const TripCase& c = GetParam();
  const Bytes stream = vokpack::ppmCompress(c.data.data(), c.data.size(), c.options);
  const Bytes back = decodeAll(stream);
  ASSERT_EQ(back.size(), c.data.size());
  EXPECT_TRUE(back == c.data);
}

Bytes withEscapes() {
  Bytes d = ppmtest::textSample(20000, 3);
  for (size_t i = 0; i < d.size(); i += 37) d[i] = 2;  // the default escape byte itself
  return d;
}

Bytes withRepeats() {
  Bytes d = ppmtest::textSample(30000, 4);
  const Bytes block(d.begin() + 1000, d.begin() + 1700);
  d.insert(d.begin() + 20000, block.begin(), block.end());  // a long repeat
  d.insert(d.begin() + 5000, 600, 'x');                     // a long run
  d.insert(d.begin() + 9000, 40, 'y');                      // a short run, left to the model
  return d;
}

INSTANTIATE_TEST_SUITE_P(
    Samples, PpmRoundTrip,
    ::testing::Values(
        TripCase{"Empty", {}, opts(6, 1)},
        TripCase{"OneByte", {0x41}, opts(6, 1)},
        TripCase{"TextOrder6", ppmtest::textSample(200000, 1), opts(6, 16)},
        TripCase{"TextOrder2", ppmtest::textSample(100000, 2), opts(2, 4)},
        TripCase{"TextOrder64", ppmtest::textSample(100000, 5), opts(64, 16)},
        TripCase{"TextOrder19", ppmtest::textSample(50000, 6), opts(19, 8)},
        TripCase{"Binary", ppmtest::binarySample(150000, 7), opts(8, 16)},
        TripCase{"Random", ppmtest::randomSample(100000, 8), opts(6, 16)},
        TripCase{"AllByteValues", ppmtest::allByteValues(40), opts(4, 2)},
        TripCase{"DefaultEscapeInData", withEscapes(), opts(6, 4, true, 2)},
        TripCase{"AnnouncedEscape", withEscapes(), opts(6, 4, true, 0xFE)},
        TripCase{"RepeatsAndRuns", withRepeats(), opts(6, 4)},
        TripCase{"RepeatsAsLiterals", withRepeats(), opts(6, 4, false)}),
    [](const ::testing::TestParamInfo<TripCase>& info) { return info.param.name; });

TEST(PpmRoundTrip, TextCompressesWell) {
  const Bytes data = ppmtest::textSample(200000, 11);
  const Bytes stream = vokpack::ppmCompress(data.data(), data.size(), opts(6, 16));
  EXPECT_LT(stream.size(), data.size() / 4);
}

// Watches the text area while decoding: a restart puts textPos back to the bottom.
int countRestarts(const Bytes& stream, size_t size) {
  PpmDecoder decoder;
  MemorySource source(stream);
  int32_t escape = 2;
  EXPECT_TRUE(decoder.readPpmHeader(source, escape));
  int restarts = 0;
  uint32_t previous = 0;
  for (size_t i = 0; i < size; i++) {
    if (decoder.decodeByte() < 0) {
      ADD_FAILURE() << "failed at " << i;
      break;
    }
    const uint32_t now = decoder.model().heap.textPos;
    if (now + 1000 < previous) restarts++;
    previous = now;
  }
  return restarts;
}

TEST(PpmRoundTrip, SmallHeapRestartsTheModelSeveralTimes) {
  // Random bytes at order 8 fill a 1 MB heap about every 40 KB.
  const Bytes data = ppmtest::randomSample(200000, 21);
  const PpmOptions o = opts(8, 1, false, 0);
  const Bytes stream = vokpack::ppmCompress(data.data(), data.size(), o);
  const int restarts = countRestarts(stream, data.size());
  EXPECT_GE(restarts, 3) << restarts;
  const Bytes back = decodeAll(stream);
  EXPECT_TRUE(back == data);
}

TEST(PpmRoundTrip, TextRestartsOnAFullTextAreaAtHighOrder) {
  const Bytes data = ppmtest::textSample(200000, 22);
  const PpmOptions o = opts(64, 1, false, 0);
  const Bytes stream = vokpack::ppmCompress(data.data(), data.size(), o);
  const int restarts = countRestarts(stream, data.size());
  EXPECT_GE(restarts, 2) << restarts;
  EXPECT_TRUE(decodeAll(stream) == data);
}

TEST(PpmRoundTrip, EscapeStampWrapsAroundAndClearsTheMasks) {
  // Random data escapes to lower orders on most bytes, so the 8-bit stamp wraps often.
  Bytes data = ppmtest::randomSample(20000, 31);
  for (auto& b : data) b |= 1;  // no escape bytes: every decoded byte is data
  const Bytes stream = vokpack::ppmCompress(data.data(), data.size(), opts(3, 1, false, 0));
  PpmDecoder decoder;
  MemorySource source(stream);
  int32_t escape = 2;
  ASSERT_TRUE(decoder.readPpmHeader(source, escape));
  int wraps = 0;
  uint8_t previous = decoder.model().escapeStamp;
  for (size_t i = 0; i < data.size(); i++) {
    ASSERT_EQ(decoder.decodeByte(), data[i]) << i;
    const uint8_t now = decoder.model().escapeStamp;
    EXPECT_NE(now, 0);  // 0 never survives a decoded byte
    if (now < previous) wraps++;
    previous = now;
  }
  EXPECT_GE(wraps, 5);
}

TEST(PpmRoundTrip, DominantSymbolRescalesContextsToSingleState) {
  // Each context "<k>:" sees one rare follower, then one follower many times: the rescale
  // at the top order drops the rare state and leaves a single-state context.
  Bytes data;
  for (int k = 0; k < 40; k++) {
    const std::string head = "key" + std::to_string(k) + ":";
    data.insert(data.end(), head.begin(), head.end());
    data.push_back('r');
    for (int i = 0; i < 200; i++) {
      data.insert(data.end(), head.begin(), head.end());
      data.push_back('v');
    }
  }
  const Bytes stream = vokpack::ppmCompress(data.data(), data.size(), opts(4, 1, false, 0));
  EXPECT_TRUE(decodeAll(stream) == data);
}

// ---- blocks and escapes ------------------------------------------------------------------

TEST(PpmBlocks, ContinuationBlocksKeepTheModelAndMayChangeTheEscape) {
  const Bytes a = ppmtest::textSample(30000, 41), b = ppmtest::textSample(30000, 42);
  Bytes stream;
  PpmEncoder encoder;
  PpmOptions o = opts(6, 2);
  encoder.beginBlock(stream, true, o, -1);
  vokpack::ppmEncodeData(encoder, a.data(), a.size(), 0, o);
  encoder.endBlock();
  const size_t secondBlock = stream.size();
  encoder.beginBlock(stream, false, o, 'e');  // a common letter as escape: it gets escaped
  Bytes both = a;
  both.insert(both.end(), b.begin(), b.end());
  vokpack::ppmEncodeData(encoder, both.data(), both.size(), a.size(), o);
  encoder.endFile();

  ppmtest::StreamResult r;
  EXPECT_TRUE(decodeAll(stream, &r) == both);
  EXPECT_EQ(r.blocks, 2);
  EXPECT_EQ(stream[secondBlock], 0xC0);  // PPM, escape follows, no new model

  // The continuation only works with the model of the first block.
  Bytes coldStart(stream.begin() + secondBlock, stream.end());
  PpmDecoder cold;
  MemorySource source(coldStart);
  int32_t escape = 2;
  EXPECT_FALSE(cold.readPpmHeader(source, escape));
}

TEST(PpmBlocks, FilterDefinitionsTravelThroughTheModel) {
  const Bytes def = {0x85, 1, 2, 3, 4, 5, 6};  // header byte: 6 body bytes
  Bytes stream;
  PpmEncoder encoder;
  encoder.beginBlock(stream, true, opts(6, 1), -1);
  encoder.putLiteral('a');
  encoder.putFilter(def);
  encoder.putLiteral('b');
  encoder.endFile();
  ppmtest::StreamResult r;
  EXPECT_TRUE(decodeAll(stream, &r) == Bytes({'a', 'b'}));
  ASSERT_EQ(r.filters.size(), 1u);
  EXPECT_TRUE(r.filters[0] == def);
}

TEST(PpmBlocks, MatchesOfEveryLengthLimit) {
  Bytes data = ppmtest::randomSample(5000, 51);
  Bytes stream;
  PpmEncoder encoder;
  encoder.beginBlock(stream, true, opts(6, 1), -1);
  for (uint8_t b : data) encoder.putLiteral(b);
  struct M {
    uint32_t distance, length;
  } matches[] = {{1, 4}, {1, 259}, {2, 32}, {4000, 287}, {5000, 100}};
  for (const M& m : matches) {
    encoder.putMatch(m.distance, m.length);
    for (uint32_t i = 0; i < m.length; i++) data.push_back(data[data.size() - m.distance]);
  }
  encoder.endFile();
  EXPECT_TRUE(decodeAll(stream) == data);
}

// ---- damaged streams ---------------------------------------------------------------------

// Keeps decoding after failures the way a solid archive would: more bytes, continuation
// headers and fresh headers out of the damaged data. Must never crash or read outside
// the heap (run under the sanitizers) and never hang. Returns how many answers were not
// a byte or -1 (there must be none).
int hammer(PpmDecoder& decoder, const Bytes& stream, uint32_t seed) {
  MemorySource source(stream);
  int32_t escape = 2;
  uint32_t s = seed;
  int strange = 0;
  auto decode = [&decoder, &strange]() {
    const int c = decoder.decodeByte();
    strange += c < -1 || c > 255;
    return c;
  };
  decoder.readPpmHeader(source, escape);
  for (int round = 0; round < 6; round++) {
    for (int i = 0; i < 20000; i++)
      if (decode() < 0 && (i & 7) == 7) break;
    s = s * 1103515245u + 12345u;
    Bytes header = {uint8_t((s >> 16) & 1 ? 0x80 : 0x80 | (s >> 8 & 0x5F)), uint8_t(s >> 20 & 1), 1, 2, 3, 4, 5};
    if ((header[0] & 0x20) && (header[0] & 0x1F) == 0) header[0] |= 1;
    MemorySource more(header);
    decoder.readPpmHeader(more, escape);
    for (int i = 0; i < 200; i++) decode();
    decoder.readPpmHeader(source, escape);
  }
  return strange;
}

// After damage, the next file of a solid archive starts a fresh model: the same decoder
// must then decode a good stream exactly.
void expectFreshModelDecodes(PpmDecoder& decoder) {
  const Bytes text = ppmtest::textSample(20000, 77);
  const Bytes good = vokpack::ppmCompress(text.data(), text.size(), opts(6, 2));
  MemorySource source(good);
  int32_t escape = 2;
  const ppmtest::StreamResult r = ppmtest::readPpmStream(decoder, source, escape);
  EXPECT_TRUE(r.ended);
  EXPECT_FALSE(r.failed);
  EXPECT_TRUE(r.out == text);
}

TEST(PpmDamage, CorruptedStreamsAreNoticedAndLeaveNoHarm) {
  const Bytes text = ppmtest::textSample(60000, 61);
  const Bytes good = vokpack::ppmCompress(text.data(), text.size(), opts(8, 1));
  for (uint32_t seed = 1; seed <= 24; seed++) {
    SCOPED_TRACE(seed);
    Bytes bad = good;
    uint32_t s = seed * 2654435761u;
    for (int k = 0; k < 1 + int(seed % 4); k++) {
      s = s * 1103515245u + 12345u;
      const size_t at = 6 + (s >> 8) % (bad.size() - 6);
      bad[at] ^= uint8_t(1 + (s >> 3) % 255);
    }
    {  // read as the extractor would: the damage shows as a failure or as other data
      PpmDecoder decoder;
      MemorySource source(bad);
      int32_t escape = 2;
      const ppmtest::StreamResult r = ppmtest::readPpmStream(decoder, source, escape, text.size() + 1);
      EXPECT_TRUE(r.failed || !r.ended || r.out != text);
    }
    PpmDecoder decoder;
    EXPECT_EQ(hammer(decoder, bad, seed), 0);
    expectFreshModelDecodes(decoder);
  }
}

TEST(PpmDamage, RandomBytesAfterAValidHeaderLeaveNoHarm) {
  for (uint32_t seed = 1; seed <= 16; seed++) {
    SCOPED_TRACE(seed);
    Bytes bytes = ppmtest::randomSample(40000, 100 + seed);
    bytes[0] = uint8_t(0xA0 | (1 + seed % 31));
    bytes[1] = 0;
    PpmDecoder decoder;
    EXPECT_EQ(hammer(decoder, bytes, seed), 0);
    expectFreshModelDecodes(decoder);
  }
}

TEST(PpmDamage, AFailedByteIsReportedAndDecodingCanBeRetried) {
  // All-0xFF code bytes give counts beyond every total of the fresh model.
  const Bytes stream = {0xA5, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  PpmDecoder decoder;
  MemorySource source(stream);
  int32_t escape = 2;
  ASSERT_TRUE(decoder.readPpmHeader(source, escape));
  EXPECT_EQ(decoder.decodeByte(), -1);
  for (int i = 0; i < 100; i++) {  // stays well-behaved
    const int c = decoder.decodeByte();
    ASSERT_TRUE(c >= -1 && c <= 255) << c;
  }
  expectFreshModelDecodes(decoder);
}

}  // namespace
