// The writer's side of filters: forged standard bytecode is recognised by the module, the
// writer's own machine programs give the same output as the native filters, and every
// transform the planner applies comes back through the real decoder (streams of literals
// here, so the test does not depend on the LZ encoder).
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>

#include "FilterAssembler.h"
#include "FilterPlanner.h"
#include "FilterTransforms.h"
#include "StandardBytecode.h"
#include "VmHarness.h"
#include "crypt/Crc32.h"
#include "LzTestStreams.h"

namespace filtertest {
namespace {

using Bytes = std::vector<uint8_t>;
using vokpack::FilterOptions;
using vokpack::StandardFilter;

const StandardFilter kAllStandard[] = {StandardFilter::X86Calls, StandardFilter::X86CallsJumps, StandardFilter::Ia64,
                                       StandardFilter::Rgb,      StandardFilter::Audio,         StandardFilter::Delta,
                                       StandardFilter::Capitals};

TEST(FilterWriter, ForgedBytecodeIsRecognisedAsItsStandardFilter) {
  for (StandardFilter kind : kAllStandard) {
    const Bytes code = vokpack::standardBytecode(kind);
    SCOPED_TRACE(int(kind));
    EXPECT_EQ(code.size(), vokpack::standardProgramId(kind).length);
    EXPECT_EQ(Crc32Of(code.data(), code.size()), vokpack::standardProgramId(kind).crc);
    EXPECT_EQ(FilterMachine::standardFilterKind(code.data(), uint32_t(code.size())), uint32_t(kind));
    VmHarness vm;
    vm.prepare(code);
    ASSERT_EQ(vm.definition().instructionCount, 2);
    EXPECT_EQ(vm.definition().instructions[0].opcode, kOpStandard);
    EXPECT_EQ(vm.definition().instructions[0].op1.value, uint32_t(kind));
  }
}

TEST(FilterWriter, RecognitionNeedsTheCheckByteAndTheExactLength) {
  Bytes code = vokpack::standardBytecode(StandardFilter::X86Calls);
  code[0] ^= 1;  // CRC no longer matches either, but prepare rejects it first
  VmHarness vm;
  vm.prepare(code);
  EXPECT_EQ(vm.definition().instructionCount, 1);
  Bytes longer = vokpack::standardBytecode(StandardFilter::X86Calls);
  longer.push_back(0);
  EXPECT_EQ(FilterMachine::standardFilterKind(longer.data(), uint32_t(longer.size())), 0u);
}

Bytes codeLike(size_t n, uint32_t seed) {
  std::mt19937 random(seed);
  Bytes b(n);
  for (auto& x : b) x = uint8_t(random());
  for (size_t i = 0; i + 5 < n; i += 1 + random() % 10) {
    b[i] = random() % 2 ? 0xE8 : 0xE9;
    int32_t rel = random() % 4 ? int32_t(random() % 0x100000) - 0x80000 : int32_t(random());
    storeLe32(&b[i + 1], uint32_t(rel));
  }
  return b;
}

TEST(FilterWriter, InterpretedProgramsMatchTheNativeFilters) {
  struct Case {
    Bytes program;
    StandardFilter native;
    uint32_t r0;
  } cases[] = {
      {vokpack::x86FilterProgram(false), StandardFilter::X86Calls, 0},
      {vokpack::x86FilterProgram(true), StandardFilter::X86CallsJumps, 0},
      {vokpack::deltaFilterProgram(), StandardFilter::Delta, 1},
      {vokpack::deltaFilterProgram(), StandardFilter::Delta, 3},
      {vokpack::deltaFilterProgram(), StandardFilter::Delta, 16},
  };
  VmHarness interpreted, native;
  for (const Case& c : cases) {
    interpreted.prepare(c.program);
    native.prepare(vokpack::standardBytecode(c.native));
    ASSERT_EQ(native.definition().instructions[0].opcode, kOpStandard);
    for (uint32_t seed : {1u, 2u, 3u}) {
      for (size_t n : {size_t(0), size_t(4), size_t(5), size_t(4097), size_t(0x1DFFF), size_t(0x3BFFF)}) {
        SCOPED_TRACE(testing::Message() << "kind " << int(c.native) << " r0 " << c.r0 << " n " << n);
        const Bytes block = codeLike(n, seed);
        const uint32_t fileOffset = seed * 0x12345;
        std::vector<uint32_t> regs = {c.r0, 0, 0, 0, uint32_t(n), 0, fileOffset};
        const Bytes a = interpreted.run(block, regs);
        const uint32_t addressA = interpreted.outputAddress();
        const Bytes b = native.run(block, regs);
        EXPECT_EQ(addressA, native.outputAddress());
        EXPECT_TRUE(a == b);
      }
    }
  }
}

// A stream of the planner's output coded as literals, with each definition after main
// symbol 257 at its position.
Bytes literalStream(const vokpack::FilteredData& f) {
  lztest::Bits bits;
  bits.uniformTables();
  size_t next = 0;
  for (size_t i = 0; i <= f.data.size(); i++) {
    while (next < f.definitions.size() && f.definitions[next].position == i) {
      bits.main(257);
      for (uint8_t b : f.definitions[next].bytes) bits.put(b, 8);
      next++;
    }
    if (i < f.data.size()) bits.literal(f.data[i]);
  }
  bits.endOfFileKeepTables();
  return bits.done();
}

Bytes sampleFor(FilterOptions::Kind kind) {
  using Kind = FilterOptions::Kind;
  std::mt19937 random{unsigned(kind)};
  Bytes b;
  switch (kind) {
    case Kind::Capitals: {
      const std::string text = "The Quick Brown Fox \x02 Jumps Over The Lazy Dog. ";
      while (b.size() < 150000) b.insert(b.end(), text.begin(), text.end());
      return b;
    }
    case Kind::Rgb:
    case Kind::Audio:
    case Kind::Delta:
      for (size_t i = 0; i < 300000; i++) b.push_back(uint8_t(i / 7 % 256 + random() % 3));
      return b;
    default:
      return codeLike(600000, 77);
  }
}

TEST(FilterWriter, EveryTransformComesBackThroughTheDecoder) {
  const char* options[] = {"x86", "x86e8", "x86:vm", "x86e8:vm", "ia64", "delta:3", "delta:2:vm",
                           "rgb:1500", "rgb:999:1", "audio:2", "capitals"};
  lztest::Harness h;
  for (const char* text : options) {
    SCOPED_TRACE(text);
    FilterOptions o;
    ASSERT_TRUE(vokpack::parseFilterOption(text, o));
    const Bytes original = sampleFor(o.kind);
    const vokpack::FilteredData f = vokpack::planFilters(original.data(), original.size(), o);
    EXPECT_GT(f.definitions.size(), 1u);
    EXPECT_NE(f.data, original);
    const std::string out = h.decode(literalStream(f), int64_t(original.size()));
    EXPECT_TRUE(out == std::string(original.begin(), original.end()));
  }
}

TEST(FilterWriter, OptionsParse) {
  FilterOptions o;
  EXPECT_TRUE(vokpack::parseFilterOption("delta:4", o));
  EXPECT_EQ(o.channels, 4u);
  EXPECT_TRUE(vokpack::parseFilterOption("rgb:300:2", o));
  EXPECT_EQ(o.width, 300u);
  EXPECT_EQ(o.greenPos, 2u);
  for (const char* bad : {"delta", "delta:0", "rgb:301", "audio:x", "ia64:vm", "lzma", "x86:3"})
    EXPECT_FALSE(vokpack::parseFilterOption(bad, o)) << bad;
}

TEST(FilterWriter, DetectsX86Code) {
  std::ifstream self("/proc/self/exe", std::ios::binary);
  const Bytes exe((std::istreambuf_iterator<char>(self)), std::istreambuf_iterator<char>());
  if (exe.size() > 0x20000) {
    EXPECT_TRUE(vokpack::looksLikeX86(exe.data(), exe.size()));
    // The same code without its headers: found by its calls.
    EXPECT_TRUE(vokpack::looksLikeX86(exe.data() + 0x10000, exe.size() - 0x10000));
  }
  std::mt19937 random(3);
  Bytes noise(100000);
  for (auto& x : noise) x = uint8_t(random());
  EXPECT_FALSE(vokpack::looksLikeX86(noise.data(), noise.size()));
  const Bytes text = sampleFor(FilterOptions::Kind::Capitals);
  EXPECT_FALSE(vokpack::looksLikeX86(text.data(), text.size()));
}

}  // namespace
}  // namespace filtertest
