// PPM blocks inside the real LZ decoder: whole PPM files, files that switch between LZ and
// PPM blocks, solid sets whose model and escape byte carry over, filters defined through
// the model, long PPM matches around the window's end, and damaged streams.
#include <gtest/gtest.h>

#include <string>

#include "VmCode.h"
#include "PpmEncoder.h"
#include "PpmTestStream.h"
#include "StreamCompressor.h"
#include "archive/PackedStream.h"
#include "unpack/LzDecoder.h"

namespace {

using ppmtest::Bytes;
using vokpack::PpmOptions;
using vokpack::PpmUse;
using vokpack::StreamCompressor;

// One decoder over memory streams; the files of a solid set go through it in turn.
class Module {
 public:
  Module() : decoder(stream) { decoder.init(); }

  Bytes decode(const Bytes& packed, size_t expected, bool solid) {
    Bytes out(expected + 16, 0);
    stream.resetStream();
    stream.fromMemory(packed.data(), packed.size(), 0);
    stream.toMemory(out.data(), uint32_t(out.size()));
    decoder.setExpectedSize(int64_t(expected));
    decoder.decompress(29, solid);
    out.resize(size_t(stream.unpackedWritten));
    return out;
  }

  PackedStream stream;
  LzDecoder decoder;
};

PpmOptions ppmOptions(int order, int mb) {
  PpmOptions o;
  o.order = order;
  o.memoryMb = mb;
  return o;
}

Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

TEST(PpmInModule, WholeFilesOfEveryKindDecode) {
  struct Case {
    const char* name;
    Bytes data;
    int order;
  } cases[] = {
      {"text", ppmtest::textSample(300000, 1), 8},
      {"binary", ppmtest::binarySample(100000, 2), 6},
      {"random", ppmtest::randomSample(60000, 3), 2},
      {"all bytes", ppmtest::allByteValues(20), 64},
      {"empty", {}, 6},
  };
  for (const Case& c : cases) {
    StreamCompressor compressor(3, PpmUse::kAlways, ppmOptions(c.order, 8));
    const Bytes packed = compressor.encode(c.data.data(), c.data.size(), false);
    EXPECT_EQ(compressor.lzParts(), 0) << c.name;
    Module module;
    EXPECT_TRUE(module.decode(packed, c.data.size(), false) == c.data) << c.name;
  }
}

TEST(PpmInModule, FileSwitchesBetweenLzAndPpmBlocks) {
  // text | binary | text | binary: LZ -> PPM -> LZ -> PPM -> LZ at the best level.
  const Bytes data = concat({ppmtest::binarySample(150000, 10), ppmtest::textSample(200000, 11),
                             ppmtest::binarySample(150000, 12), ppmtest::textSample(200000, 13),
                             ppmtest::binarySample(100000, 14)});
  StreamCompressor compressor(5, PpmUse::kAuto, ppmOptions(6, 4));
  const Bytes packed = compressor.encode(data.data(), data.size(), false);
  EXPECT_EQ(compressor.lzParts(), 3);
  EXPECT_EQ(compressor.ppmParts(), 2);
  Module module;
  EXPECT_TRUE(module.decode(packed, data.size(), false) == data);
}

TEST(PpmInModule, SolidSetCarriesModelEscapeAndWindowAcrossFiles) {
  // Files alternate between kinds; later files repeat earlier text, so both the model
  // and LZ matches reach back into the files before them.
  const Bytes text = ppmtest::textSample(120000, 20);
  Bytes withRareByte = ppmtest::textSample(50000, 21);
  Bytes escapeHeavy(text.begin(), text.begin() + 40000);
  for (size_t i = 0; i < escapeHeavy.size(); i += 5) escapeHeavy[i] = 0x01;
  const std::vector<Bytes> files = {
      text,                                                  // PPM, new model
      ppmtest::binarySample(80000, 22),                       // LZ
      concat({Bytes(text.begin(), text.begin() + 70000), ppmtest::binarySample(70000, 23)}),
      escapeHeavy,                                            // PPM continues, new escape byte
      Bytes(),                                                // empty file in the set
      concat({ppmtest::binarySample(70000, 24), withRareByte}),  // LZ, then PPM
  };
  for (bool solid : {true, false}) {
    StreamCompressor compressor(5, PpmUse::kAuto, ppmOptions(8, 2));
    Module module;
    for (size_t i = 0; i < files.size(); i++) {
      const bool fileSolid = solid && i > 0;
      const Bytes packed = compressor.encode(files[i].data(), files[i].size(), fileSolid);
      EXPECT_TRUE(module.decode(packed, files[i].size(), fileSolid) == files[i]) << i << " solid " << solid;
    }
  }
}

TEST(PpmInModule, LongPpmMatchesAcrossTheWindowEnd) {
  // The second copy of a 287-byte block starts 100 bytes before the 4 MB window's end, so
  // its match (escape 4, the longest a PPM block can code) wraps; 259-byte runs (escape 5)
  // come on both sides of it.
  const size_t windowEnd = size_t(4) << 20;
  const Bytes block = ppmtest::randomSample(287, 30);
  Bytes data = ppmtest::textSample(windowEnd - 100 - 287 - 260, 31);
  data.insert(data.end(), 260, 'a');  // a literal, then a run of 259
  data.insert(data.end(), block.begin(), block.end());
  ASSERT_EQ(data.size(), windowEnd - 100);
  data.insert(data.end(), block.begin(), block.end());
  data.insert(data.end(), 260, 'b');
  const Bytes tail = ppmtest::textSample(20000, 32);
  data.insert(data.end(), tail.begin(), tail.end());

  PpmOptions o = ppmOptions(4, 16);
  o.escape = 0;
  const Bytes packed = vokpack::ppmCompress(data.data(), data.size(), o);
  Module module;
  const Bytes back = module.decode(packed, data.size(), false);
  ASSERT_EQ(back.size(), data.size());
  EXPECT_TRUE(back == data);
}

// A filter of our own bytecode: XOR the block's first byte with 0x55.
Bytes xorFirstByteDefinition(uint32_t blockLength) {
  using namespace filtertest;
  const Bytes code = VmCode().i2(kOpXor, A(0), I(0x55), true).i0(kOpRet).build();
  BitWriter body;
  body.number(1);            // filter number value 1: a new filter number 0
  body.number(0);            // block start: the current write position
  body.number(blockLength);  // 0x20
  body.number(uint32_t(code.size()));
  for (uint8_t b : code) body.bits(b, 8);
  const Bytes& bits = body.bytes();
  Bytes def;
  const size_t n = bits.size();
  if (n <= 6) {
    def.push_back(uint8_t(0x80 | 0x20 | (n - 1)));
  } else {
    def.push_back(uint8_t(0x80 | 0x20 | 6));
    def.push_back(uint8_t(n - 7));
  }
  def.insert(def.end(), bits.begin(), bits.end());
  return def;
}

TEST(PpmInModule, FilterDefinedInsideAPpmBlockRuns) {
  const Bytes text = ppmtest::textSample(5000, 40);
  Bytes packed;
  vokpack::PpmEncoder encoder;
  const PpmOptions o = ppmOptions(6, 1);
  encoder.beginBlock(packed, true, o, -1);
  for (size_t i = 0; i < 1000; i++) encoder.putLiteral(text[i]);
  encoder.putFilter(xorFirstByteDefinition(100));
  for (size_t i = 1000; i < text.size(); i++) encoder.putLiteral(text[i]);
  encoder.endFile();

  Bytes expected = text;
  expected[1000] ^= 0x55;
  Module module;
  EXPECT_TRUE(module.decode(packed, text.size(), false) == expected);
}

TEST(PpmInModule, DamagedMixedStreamsEndTheFileQuietly) {
  const Bytes data = concat({ppmtest::textSample(60000, 50), ppmtest::binarySample(40000, 51),
                             ppmtest::textSample(60000, 52)});
  StreamCompressor compressor(5, PpmUse::kAuto, ppmOptions(8, 1));
  const Bytes good = compressor.encode(data.data(), data.size(), false);
  Module module;
  for (uint32_t seed = 1; seed <= 30; seed++) {
    Bytes bad = good;
    uint32_t s = seed * 2246822519u;
    for (int k = 0; k < 3; k++) {
      s = s * 1103515245u + 12345u;
      bad[(s >> 8) % bad.size()] ^= uint8_t(1 + s % 255);
    }
    if (seed % 5 == 0) bad.resize(bad.size() * seed / 40);
    const Bytes out = module.decode(bad, data.size(), seed % 2 == 0);  // solid: continue after damage
    EXPECT_LE(out.size(), data.size());
  }
  // The decoder is still sound after all that: a fresh non-solid file decodes.
  EXPECT_TRUE(module.decode(good, data.size(), false) == data);
}

}  // namespace
