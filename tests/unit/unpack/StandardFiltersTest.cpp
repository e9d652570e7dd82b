// The native standard filters against forward transforms written here: each restores what
// its transform changed, on random data and on the boundary cases of each filter; and
// parameters no well-formed stream carries stay inside the memory and end quickly.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

#include "support/TestBytes.h"
#include "unpack/StandardFilters.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct Output {
  Bytes data;
  uint32_t pos;
};

// Places the block at 0, sets the header's output fields as a definition would, runs the
// filter and returns what the header then points at.
Output applyStandard(uint32_t kind, const Bytes& block, uint32_t r0 = 0, uint32_t r1 = 0,
                     uint32_t fileOffset = 0) {
  static Bytes memory(kVmMemorySize + 4);
  std::fill(memory.begin(), memory.end(), 0xCC);
  std::copy(block.begin(), block.end(), memory.begin());
  storeLe32(&memory[kVmOutputSizeField], uint32_t(block.size()));
  storeLe32(&memory[kVmOutputPosField], 0);
  uint32_t regs[8] = {r0, r1, 0, kVmGlobalAddress, uint32_t(block.size()), 0, fileOffset, kVmMemorySize};
  runStandardFilter(kind, memory.data(), regs);
  uint32_t size = loadLe32(&memory[kVmOutputSizeField]), pos = loadLe32(&memory[kVmOutputPosField]);
  return {Bytes(memory.begin() + pos, memory.begin() + pos + size), pos};
}

// x86 forward: relative targets after E8 (and E9 for kind 2) become absolute.
Bytes x86Forward(Bytes data, uint32_t fileOffset, bool jumps) {
  if (data.size() <= 4) return data;
  for (size_t p = 0; p < data.size() - 4;) {
    uint8_t b = data[p++];
    if (b != 0xE8 && !(jumps && b == 0xE9)) continue;
    int64_t offset = int64_t(p) + fileOffset;
    int32_t rel = int32_t(loadLe32(&data[p]));
    int64_t a = rel;
    if (rel >= -offset && rel < 0x1000000 - offset) a = rel + offset;
    else if (rel >= 0x1000000 - offset && rel < 0x1000000) a = int64_t(rel) - 0x1000000;
    storeLe32(&data[p], uint32_t(a));
    p += 4;
  }
  return data;
}

// Random bytes with a call or jump every 1 to maxGap bytes.
Bytes codeLike(size_t n, uint32_t seed, uint32_t maxGap = 12) {
  Bytes b = randomBytes(n, seed);
  std::mt19937 random(seed + 1);
  for (size_t i = 0; i + 5 < n; i += 1 + random() % maxGap) {
    b[i] = random() % 2 ? 0xE8 : 0xE9;
    int32_t rel = int32_t(random() % 0x40000) - 0x20000;  // near calls, both directions
    if (random() % 8 == 0) rel = int32_t(random());      // and the occasional wild value
    storeLe32(&b[i + 1], uint32_t(rel));
  }
  return b;
}

TEST(StandardFilters, X86RestoresCallsAndJumps) {
  for (uint32_t fileOffset : {0u, 5000u, 0x123456u, 0x7FF00000u}) {
    Bytes original = codeLike(70000, fileOffset);
    EXPECT_EQ(applyStandard(kFilterX86CallsJumps, x86Forward(original, fileOffset, true), 0, 0, fileOffset).data, original);
    EXPECT_EQ(applyStandard(kFilterX86Calls, x86Forward(original, fileOffset, false), 0, 0, fileOffset).data, original);
  }
}

// The scan passes over runs without an opcode a word at a time: opcodes at every offset of
// a word, in the last bytes where no whole word fits, after near-miss bytes (one bit off,
// or E9 for the calls-only kind) and sparse in long random data are all found, and
// nothing else is converted.
TEST(StandardFilters, X86FindsEachOpcodeWhereverItLies) {
  for (bool jumps : {false, true}) {
    const uint32_t kind = jumps ? kFilterX86CallsJumps : kFilterX86Calls;
    // Near misses, each followed by a small address that a false match would convert.
    const uint8_t miss = jumps ? 0xE0 : 0xE9;
    const Bytes filler = {miss, 1, 0, 0, 0, 0xF8, 2, 0, 0, 0, 0x68, 3, 0, 0, 0};
    for (uint32_t n = 5; n <= 40; n++) {
      for (uint32_t at = 0; at < n; at++) {
        Bytes original(n);
        for (uint32_t i = 0; i < n; i++) original[i] = filler[(i + at) % filler.size()];
        original[at] = jumps && at % 2 ? 0xE9 : 0xE8;
        for (uint32_t i = at + 1; i < n && i <= at + 4; i++) original[i] = i == at + 1 ? 0x10 : 0;
        const Bytes packed = x86Forward(original, 0x40, jumps);
        if (at + 4 < n) {
          EXPECT_NE(packed, original) << "n " << n << " at " << at;
        }
        EXPECT_EQ(applyStandard(kind, packed, 0, 0, 0x40).data, original) << "n " << n << " at " << at;
      }
    }
    for (uint32_t gap : {40u, 300u}) {
      const Bytes original = codeLike(70000, gap, gap);
      EXPECT_EQ(applyStandard(kind, x86Forward(original, 77, jumps), 0, 0, 77).data, original) << gap;
    }
  }
}

TEST(StandardFilters, X86BoundaryCases) {
  // An E8 among the last four bytes is not converted.
  Bytes tail = {0x90, 0x90, 0x90, 0xE8, 0x10, 0x00, 0x00};
  EXPECT_EQ(applyStandard(kFilterX86Calls, tail).data, tail);
  // An address of exactly 0x1000000 stays; below it the offset (p + r6) is subtracted.
  Bytes block = {0xE8, 0x00, 0x00, 0x00, 0x01, 0xE8, 0x10, 0x00, 0x00, 0x00, 0x90, 0x90};
  Bytes out = applyStandard(kFilterX86Calls, block, 0, 0, 0x100).data;
  EXPECT_EQ(loadLe32(&out[1]), 0x1000000u);
  EXPECT_EQ(loadLe32(&out[6]), 0x10u - (6 + 0x100));
  // Negative: with a + offset >= 0 it gains 0x1000000, below that it stays.
  Bytes neg = {0xE8, 0xFF, 0xFF, 0xFF, 0xFF, 0xE8, 0x00, 0x00, 0x00, 0x80, 0x90, 0x90};
  out = applyStandard(kFilterX86Calls, neg).data;
  EXPECT_EQ(loadLe32(&out[1]), 0xFFFFFFFFu + 0x1000000u);
  EXPECT_EQ(loadLe32(&out[6]), 0x80000000u);
  // Kind 1 passes over E9; kind 2 converts it and skips its four address bytes.
  Bytes jump = {0xE9, 0x20, 0x00, 0x00, 0x00, 0x90, 0x90};
  EXPECT_EQ(applyStandard(kFilterX86Calls, jump).data, jump);
  EXPECT_EQ(loadLe32(&applyStandard(kFilterX86CallsJumps, jump).data[1]), 0x1Fu);
  Bytes hidden = {0xE8, 0xE8, 0x00, 0x00, 0x00, 0x90, 0x90, 0x90};
  EXPECT_EQ(loadLe32(&applyStandard(kFilterX86Calls, hidden).data[1]), 0xE8u - 1);
}

uint32_t field(const uint8_t* bundle, uint32_t bit, uint32_t count) {
  uint64_t word = 0;
  for (int i = 0; i < 8 && bit / 8 + i < 16; i++) word |= uint64_t(bundle[bit / 8 + i]) << (8 * i);
  return uint32_t(word >> (bit % 8)) & ((1u << count) - 1);
}

void setField(uint8_t* bundle, uint32_t bit, uint32_t count, uint32_t v) {
  for (uint32_t i = 0; i < count; i++) {
    uint32_t q = bit + i;
    bundle[q / 8] = uint8_t((bundle[q / 8] & ~(1 << (q % 8))) | (((v >> i) & 1) << (q % 8)));
  }
}

Bytes ia64Forward(Bytes data, uint32_t fileOffset) {
  static const uint8_t masks[16] = {4, 4, 6, 6, 0, 0, 7, 7, 4, 4, 0, 0, 4, 4, 0, 0};
  uint32_t f = fileOffset >> 4;
  for (size_t p = 0; data.size() > 21 && p < data.size() - 21; p += 16, f++) {
    int t = (data[p] & 0x1F) - 16;
    if (t < 0) continue;
    for (uint32_t slot = 0; slot < 3; slot++) {
      uint32_t s = 41 * slot + 5;
      if ((masks[t] >> slot & 1) && field(&data[p], s + 37, 4) == 5)
        setField(&data[p], s + 13, 20, (field(&data[p], s + 13, 20) + f) & 0xFFFFF);
    }
  }
  return data;
}

TEST(StandardFilters, Ia64RestoresBranches) {
  std::mt19937 random(7);
  Bytes original = randomBytes(16 * 3000 + 9, 3);
  for (size_t p = 0; p + 16 <= original.size(); p += 16) {
    original[p] = uint8_t((original[p] & 0xE0) | (random() % 32));
    for (uint32_t slot = 0; slot < 3; slot++)
      if (random() % 2) setField(&original[p], 41 * slot + 5 + 37, 4, 5);
  }
  Bytes out = applyStandard(kFilterIa64, ia64Forward(original, 0x12340), 0, 0, 0x12340).data;
  EXPECT_EQ(out, original);
}

TEST(StandardFilters, Ia64BundleBelowTemplate16StaysButCountsForTheOffset) {
  Bytes block(48, 0);
  block[0] = 0x0F;                               // template below 0x10: untouched
  block[16] = 0x10;                              // template 0x10: slot 2 only (mask 4)
  setField(&block[16], 41 * 2 + 5 + 37, 4, 5);
  setField(&block[16], 41 * 2 + 5 + 13, 20, 100);
  setField(&block[0], 41 * 2 + 5 + 37, 4, 5);
  setField(&block[0], 41 * 2 + 5 + 13, 20, 100);
  Bytes out = applyStandard(kFilterIa64, block, 0, 0, 0x50).data;  // f starts at 5
  EXPECT_EQ(field(&out[0], 41 * 2 + 5 + 13, 20), 100u);
  EXPECT_EQ(field(&out[16], 41 * 2 + 5 + 13, 20), 100u - 6);
}

// RGB forward: green is subtracted from red and blue, then each channel is replaced by its
// prediction error against the same predictor the filter uses.
Bytes rgbForward(const Bytes& image, uint32_t width, uint32_t greenPos) {
  const size_t n = image.size();
  Bytes t = image;
  for (size_t i = greenPos; n >= 3 && i < n - 2; i += 3) {
    t[i] = uint8_t(t[i] - t[i + 1]);
    t[i + 2] = uint8_t(t[i + 2] - t[i + 1]);
  }
  Bytes src;
  const int64_t w = int64_t(width) - 3;
  for (size_t c = 0; c < 3; c++) {
    int prev = 0;
    for (size_t i = c; i < n; i += 3) {
      int pred = prev;
      if (int64_t(i) - w >= 3) {
        int up = t[i - w], ul = t[i - w - 3], guess = prev + up - ul;
        int pa = std::abs(guess - prev), pb = std::abs(guess - up), pc = std::abs(guess - ul);
        pred = pa <= pb && pa <= pc ? prev : pb <= pc ? up : ul;
      }
      src.push_back(uint8_t(pred - t[i]));
      prev = t[i];
    }
  }
  return src;
}

TEST(StandardFilters, RgbRestoresRowsOfPixels) {
  // Rows of whole pixels: the row above then lies in channels decoded earlier.
  for (uint32_t width : {3u * 40, 3u * 41 + 3, 999u}) {
    Bytes image(width * 30);
    for (size_t i = 0; i < image.size(); i++) image[i] = uint8_t(i % width / 3 + i / width * 2 + (i % 3) * 50);
    Output out = applyStandard(kFilterRgb, rgbForward(image, width, 0), width, 0);
    EXPECT_EQ(out.pos, image.size());
    EXPECT_EQ(out.data, image);
  }
  Bytes noisy = randomBytes(3 * 500 + 2, 11);
  EXPECT_EQ(applyStandard(kFilterRgb, rgbForward(noisy, 60, 1), 60, 1).data, noisy);
}

TEST(StandardFilters, RgbFirstRowPredictsFromThePreviousByteOfTheChannel) {
  // No row above: each output byte is the channel's previous output minus the input.
  Bytes src = {1, 2, 3, 4, 5, 6};  // channel 0 takes 1,2; channel 1 takes 3,4; channel 2 5,6
  Output out = applyStandard(kFilterRgb, src, 3 * 100, 99);  // green pass out of reach
  EXPECT_EQ(out.data, (Bytes{uint8_t(-1), uint8_t(-3), uint8_t(-5), uint8_t(-3), uint8_t(-7), uint8_t(-11)}));
}

Bytes audioForward(const Bytes& samples, uint32_t channels) {
  const size_t n = samples.size();
  Bytes src;
  for (uint32_t c = 0; c < channels; c++) {
    int prevByte = 0, prevDelta = 0, d1 = 0, d2 = 0, d3 = 0, w1 = 0, w2 = 0, w3 = 0;
    uint32_t e[7] = {};
    for (size_t i = c, j = 0; i < n; i += channels, j++) {
      d3 = d2;
      d2 = prevDelta - d1;
      d1 = prevDelta;
      int pred = ((8 * prevByte + w1 * d1 + w2 * d2 + w3 * d3) >> 3) & 0xFF;
      uint8_t out = samples[i];
      uint8_t cur = uint8_t(pred - out);
      src.push_back(cur);
      prevDelta = int8_t(uint8_t(out - prevByte));
      prevByte = out;
      int d = int8_t(cur) * 8;
      int cand[7] = {d, d - d1, d + d1, d - d2, d + d2, d - d3, d + d3};
      for (int k = 0; k < 7; k++) e[k] += std::abs(cand[k]);
      if (j % 32) continue;
      int best = 0;
      for (int k = 1; k < 7; k++) if (e[k] < e[best]) best = k;
      for (auto& x : e) x = 0;
      int* weight[3] = {&w1, &w2, &w3};
      if (best > 0) {
        int& wk = *weight[(best - 1) / 2];
        if (best % 2 == 1 && wk >= -16) wk--;
        if (best % 2 == 0 && wk < 16) wk++;
      }
    }
  }
  return src;
}

TEST(StandardFilters, AudioRestoresInterleavedSamples) {
  for (uint32_t channels : {1u, 2u, 4u, 7u}) {
    Bytes samples(20000);
    for (size_t i = 0; i < samples.size(); i++)
      samples[i] = uint8_t(100 * std::sin(double(i / channels) / (9 + i % channels)) + (i * 7919 % 13));
    Output out = applyStandard(kFilterAudio, audioForward(samples, channels), channels);
    EXPECT_EQ(out.pos, samples.size());
    EXPECT_EQ(out.data, samples) << channels << " channels";
  }
  Bytes noise = randomBytes(5000, 5);
  EXPECT_EQ(applyStandard(kFilterAudio, audioForward(noise, 3), 3).data, noise);
}

TEST(StandardFilters, DeltaWithOneChannelIsARunningDifference) {
  Bytes src = {1, 2, 3, 250};
  EXPECT_EQ(applyStandard(kFilterDelta, src, 1).data, (Bytes{uint8_t(-1), uint8_t(-3), uint8_t(-6), uint8_t(-256)}));
  for (uint32_t channels : {2u, 3u, 4u, 16u}) {
    Bytes original = randomBytes(9999, channels);
    Bytes forward;
    for (uint32_t c = 0; c < channels; c++) {
      uint8_t prev = 0;
      for (size_t i = c; i < original.size(); i += channels) forward.push_back(uint8_t(prev - original[i])), prev = original[i];
    }
    EXPECT_EQ(applyStandard(kFilterDelta, forward, channels).data, original);
  }
}

TEST(StandardFilters, CapitalsUnescape) {
  EXPECT_EQ(applyStandard(kFilterCapitals, {2, 2, 2, 0x61}).data, (Bytes{2, 0x41}));
  Bytes text(reinterpret_cast<const uint8_t*>("Hello World, \x02 ABC"), reinterpret_cast<const uint8_t*>("Hello World, \x02 ABC") + 18);
  Bytes escaped;
  for (uint8_t b : text) {
    if (b == 2) escaped.insert(escaped.end(), {2, 2});
    else if (b >= 'A' && b <= 'Z') escaped.insert(escaped.end(), {2, uint8_t(b + 32)});
    else escaped.push_back(b);
  }
  Output out = applyStandard(kFilterCapitals, escaped);
  EXPECT_EQ(out.pos, escaped.size());
  EXPECT_EQ(out.data, text);
}

TEST(StandardFilters, BlocksAtTheLimitStayUnfiltered) {
  Bytes big(0x1E000, 0x41);
  for (uint32_t kind : {kFilterRgb, kFilterAudio, kFilterDelta}) {
    Output out = applyStandard(kind, big, 3);
    EXPECT_EQ(out.pos, 0x1E000u) << kind;  // the position is set before the size check
    EXPECT_EQ(out.data, Bytes(0x1E000, 0xCC)) << kind;  // nothing was written there
  }
  EXPECT_EQ(applyStandard(kFilterCapitals, big).data, big);
  Bytes code(0x3C000, 0xE8);
  EXPECT_EQ(applyStandard(kFilterX86Calls, code).data, code);
  EXPECT_EQ(applyStandard(99, {1, 2, 3}).data, (Bytes{1, 2, 3}));
}

// Parameters a well-formed stream never carries: nothing may be touched outside the
// memory (sanitizer builds check) and no loop may run away.
TEST(StandardFilters, HostileParametersStayBounded) {
  Bytes block = randomBytes(0x1DFFF, 9);
  for (uint32_t r0 : {0u, 1u, 2u, 3u, 0x1DFFFu, 0x1E000u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu}) {
    for (uint32_t r1 : {0u, 2u, 0x1DFFEu, 0xFFFFFFFFu}) {
      EXPECT_EQ(applyStandard(kFilterRgb, block, r0, r1).data.size(), block.size());
    }
    EXPECT_EQ(applyStandard(kFilterAudio, block, r0).data.size(), block.size());
    EXPECT_EQ(applyStandard(kFilterDelta, block, r0).data.size(), block.size());
  }
  Bytes escapes(0x1DFFF, 2);
  EXPECT_EQ(applyStandard(kFilterCapitals, escapes).data.size(), 0x1DFFFu / 2 + 1);
}

}  // namespace
