// Filter definitions inside hand-built LZ streams, decoded by the real decoder: filter
// numbers, reuse and reset, block start and length forms, registers and global data,
// chains, blocks that start later or in the next solid file, blocks across the window's
// end, and definitions that fail.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

#include "VmCode.h"
#include "LzTestStreams.h"

namespace filtertest {
namespace {

using lztest::Bits;
using lztest::Harness;

// Adds `key` (r0, or 1 when r0 is 0) to every byte of the block, in place.
Bytes addProgram() {
  VmCode c;
  c.i2(kOpTest, R(0), R(0))                 // 0
      .jump(kOpJnz, 3)                      // 1
      .i2(kOpMov, R(0), I(1))               // 2
      .i2(kOpMov, R(1), I(0))               // 3: i = 0
      .i2(kOpCmp, R(1), R(4))               // 4
      .jump(kOpJae, 100)                    // 5: done
      .i2(kOpAdd, M(1), R(0), true)         // 6: byte [i] += key
      .i1(kOpInc, R(1))                     // 7
      .jump(kOpJmp, 4);                     // 8
  return c.build();
}

// XORs every byte with the first byte of the definition's global data.
Bytes xorGlobalProgram() {
  VmCode c;
  c.i2(kOpMovzx, R(0), A(0x3C040))
      .i2(kOpMov, R(1), I(0))               // 1
      .i2(kOpCmp, R(1), R(4))               // 2
      .jump(kOpJae, 100)                    // 3
      .i2(kOpXor, M(1), R(0), true)         // 4
      .i1(kOpInc, R(1))                     // 5
      .jump(kOpJmp, 2);                     // 6
  return c.build();
}

// Writes r6 (bytes of the file before the block) and r5 (reuse count) over the block.
Bytes positionProgram() {
  VmCode c;
  c.i2(kOpMov, A(0), R(6)).i2(kOpMov, A(4), R(5));
  return c.build();
}

// Keeps the first r0 bytes of the block as the output.
Bytes truncateProgram() {
  VmCode c;
  c.i2(kOpMov, A(0x3C01C), R(0));
  return c.build();
}

struct Definition {
  // The cases list the leading fields only; the rest keep these defaults.
  Definition(int filterNumber = -1, bool resetNumber = false, uint32_t start = 0, bool plus258 = false,
             int64_t length = -1, std::vector<std::pair<int, uint32_t>> registers = {}, Bytes code = {},
             Bytes global = {}, bool withGlobal = false)
      : filterNumber(filterNumber), resetNumber(resetNumber), start(start), plus258(plus258),
        length(length), registers(std::move(registers)), code(std::move(code)), global(std::move(global)),
        withGlobal(withGlobal) {}
  int filterNumber;            // value + 1 is written; -1: reuse the previous number
  bool resetNumber;            // write value 0
  uint32_t start;
  bool plus258;
  int64_t length;              // -1: reuse the filter's last length
  std::vector<std::pair<int, uint32_t>> registers;
  Bytes code;                  // for new filters
  Bytes global;
  bool withGlobal;
};

// Symbol 257 and the definition: header byte, length form, body.
void define(Bits& bits, const Definition& d) {
  BitWriter body;
  uint8_t h = 0;
  if (d.resetNumber || d.filterNumber >= 0) {
    h |= 0x80;
    body.number(d.resetNumber ? 0 : uint32_t(d.filterNumber) + 1);
  }
  body.number(d.start);
  if (d.plus258) h |= 0x40;
  if (d.length >= 0) h |= 0x20, body.number(uint32_t(d.length));
  if (!d.registers.empty()) {
    h |= 0x10;
    uint32_t mask = 0;
    for (auto& r : d.registers) mask |= 1u << r.first;
    body.bits(mask, 7);
    for (int i = 0; i < 7; i++)
      for (auto& r : d.registers)
        if (r.first == i) body.number(r.second);
  }
  if (!d.code.empty()) {
    body.number(uint32_t(d.code.size()));
    for (uint8_t b : d.code) body.bits(b, 8);
  }
  if (d.withGlobal) {
    h |= 0x08;
    body.number(uint32_t(d.global.size()));
    for (uint8_t b : d.global) body.bits(b, 8);
  }
  const Bytes& bytes = body.bytes();
  const uint32_t n = uint32_t(bytes.size());
  bits.main(257);
  if (n <= 6) bits.put(h | (n - 1), 8);
  else if (n - 7 < 256) bits.put(h | 6, 8).put(n - 7, 8);
  else bits.put(h | 7, 8).put(n, 16);
  for (uint8_t b : bytes) bits.put(b, 8);
}

std::string shifted(std::string s, int by) {
  for (char& c : s) c = char(c + by);
  return s;
}

TEST(FilterQueue, FilterNumbersSelectReuseAndStartANewTable) {
  Bits bits;
  bits.uniformTables().literals("ab");
  define(bits, {0, false, 0, false, 5, {}, addProgram()});        // value 1: filter 0
  bits.literals("hello").literals("xy");
  define(bits, {-1, false, 0, false, -1, {{0, 2}}});              // no number, no length
  bits.literals("world");
  define(bits, {1, false, 0, false, 3, {}, xorGlobalProgram(), {0x20}, true});  // new: 1
  bits.literals("abc");
  define(bits, {0, false, 1, false, 2});                          // filter 0 again, start 1
  bits.literals("mnop").endOfFileKeepTables();
  Harness h;
  EXPECT_EQ(h.decode(bits.done(), 21),
            "ab" + shifted("hello", 1) + "xy" + shifted("world", 2) + "ABC" + "m" + shifted("no", 1) + "p");
  // Value 0 discards every definition (and any pending block): the number 0 is new again.
  Bits next;
  define(next, {0, true, 0, false, 2, {}, xorGlobalProgram(), {0x01}, true});
  next.literals("qr").endOfFileKeepTables();
  EXPECT_EQ(h.decode(next.done(), 2, true), "ps");
}

TEST(FilterQueue, BlockLengthDefaultsToZeroAndPlus258MovesTheStart) {
  std::string data(300, 'a');
  Bits bits;
  bits.uniformTables();
  define(bits, {0, false, 0, false, -1, {}, addProgram()});       // never given a length: 0
  bits.literals("xyz");
  define(bits, {0, false, 2, true, 3});                           // starts 260 bytes on
  bits.literals(data).endOfFileKeepTables();
  Harness h;
  std::string want = "xyz" + data;
  for (int i = 3 + 260; i < 3 + 263; i++) want[i] = 'b';
  EXPECT_EQ(h.decode(bits.done(), int64_t(want.size())), want);
}

TEST(FilterQueue, ProgramsSeeTheirRegistersPositionAndReuseCount) {
  Bits bits;
  bits.uniformTables().literals("1234567");
  define(bits, {0, false, 0, false, 8, {}, positionProgram()});
  bits.literals("........");
  define(bits, {0, false, 0, false, 8});
  bits.literals("........").endOfFileKeepTables();
  Harness h;
  std::string out = h.decode(bits.done(), 23);
  ASSERT_EQ(out.size(), 23u);
  auto le32 = [&](size_t at) { return loadLe32(reinterpret_cast<const uint8_t*>(out.data()) + at); };
  EXPECT_EQ(le32(7), 7u);    // r6: bytes written before the block
  EXPECT_EQ(le32(11), 0u);   // r5: first use
  EXPECT_EQ(le32(15), 15u);
  EXPECT_EQ(le32(19), 1u);   // reused once
}

TEST(FilterQueue, FiltersOnTheSameBlockRunAsAChain) {
  Bits bits;
  bits.uniformTables().literals("<");
  define(bits, {0, false, 0, false, 6, {{0, 4}}, truncateProgram()});
  define(bits, {1, false, 0, false, 4, {}, addProgram()});        // takes the 4-byte output
  bits.literals("abcdef>").endOfFileKeepTables();
  Harness h;
  EXPECT_EQ(h.decode(bits.done(), 6), "<bcde>");
}

TEST(FilterQueue, BlockStartingInTheNextSolidFileWaitsForIt) {
  Bits first;
  first.uniformTables().literals("abc");
  define(first, {0, false, 5, false, 4, {}, positionProgram()});  // block at 8..11
  first.endOfFileKeepTables();
  Bits second;
  second.literals("defghijkl").endOfFileKeepTables();
  Harness h;
  EXPECT_EQ(h.decode(first.done(), 3), "abc");
  std::string out = h.decode(second.done(), 9, true);
  ASSERT_EQ(out.size(), 9u);
  EXPECT_EQ(out.substr(0, 5), "defgh");
  EXPECT_EQ(loadLe32(reinterpret_cast<const uint8_t*>(out.data()) + 5), 5u);  // counts this file
}

TEST(FilterQueue, BlockAcrossTheWindowEndIsJoinedForTheFilter) {
  Bits bits;
  bits.uniformTables().literal('z');
  const uint32_t before = 0x400000 - 2;
  uint32_t written = 1;
  while (before - written >= 258) bits.main(271 + 27).put(31, 5).dist(0), written += 258;  // 258 at distance 1
  const uint32_t rest = before - written;                                                 // 227 to 257
  bits.main(271 + 27).put(rest - 227, 5).dist(0);
  define(bits, {0, false, 0, false, 6, {}, addProgram()});
  bits.literals("abcdef").endOfFileKeepTables();
  Harness h;
  std::string out = h.decode(bits.done(), before + 6);
  ASSERT_EQ(out.size(), size_t(before) + 6);
  EXPECT_EQ(out.find_first_not_of('z'), size_t(before));
  EXPECT_EQ(out.substr(before), "bcdefg");
}

TEST(FilterQueue, FailedDefinitionsStopTheFileAndLeaveNoFilteredOutput) {
  std::vector<std::pair<const char*, std::function<void(Bits&)>>> cases = {
      {"number two past the end", [](Bits& b) { define(b, {2, false, 0, false, 3, {}, addProgram()}); }},
      {"new filter without code", [](Bits& b) { define(b, {0, false, 0, false, 3}); }},
      {"global data of 64 KB",
       [](Bits& b) {
         BitWriter body;
         const Bytes code = addProgram();
         body.number(1), body.number(0), body.number(3), body.number(uint32_t(code.size()));
         for (uint8_t c : code) body.bits(c, 8);
         body.number(0x10000);
         b.main(257).put(0x80 | 0x20 | 0x08 | 7, 8).put(uint32_t(body.bytes().size()), 16);
         for (uint8_t c : body.bytes()) b.put(c, 8);
       }},
      {"code longer than its body",
       [](Bits& b) {
         BitWriter body;
         body.number(1), body.number(0), body.number(3), body.number(1000);
         body.bits(0, 8);
         b.main(257).put(0x80 | 0x20 | uint32_t(body.bytes().size() - 1), 8);
         for (uint8_t c : body.bytes()) b.put(c, 8);
       }},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.first);
    Bits bits;
    bits.uniformTables().literals("before");
    c.second(bits);
    bits.literals("after").endOfFileKeepTables();
    Harness h;
    EXPECT_EQ(h.decode(bits.done(), 11), "before");
  }
}

TEST(FilterQueue, BadCheckByteLeavesTheBlockAsItIs) {
  Bytes code = addProgram();
  code[0] ^= 0x40;
  Bits bits;
  bits.uniformTables();
  define(bits, {0, false, 0, false, 3, {}, code});
  bits.literals("abcd").endOfFileKeepTables();
  Harness h;
  EXPECT_EQ(h.decode(bits.done(), 4), "abcd");
}

// Bounds on hostile streams: what a file may write, how many instructions its filters
// may cost, and how many applications may wait.

// Loops for ever (the jump's target is itself).
Bytes loopProgram() {
  VmCode c;
  c.jump(kOpJmp, 0);
  return c.build();
}

TEST(FilterQueue, FilteredOutputStopsAtTheDeclaredSize) {
  // The program declares 192 KB of machine memory as the output of a 20-byte block.
  VmCode c;
  c.i2(kOpMov, A(0x3C01C), I(0x30000));
  Bits bits;
  bits.uniformTables();
  define(bits, {0, false, 0, false, 20, {}, c.build()});
  bits.literals("abcdefghijklmnopqrst").endOfFileKeepTables();
  Harness h;
  h.decode(bits.done(), 10);
  EXPECT_EQ(h.stream.unpackedWritten, 10u);
  EXPECT_TRUE(h.decoder.outputDamaged());
}

TEST(FilterQueue, LoopingDefinitionsCostNoMoreThanTheFileAllows) {
  // Four different looping programs, each on a block of its own: every one of them
  // would spend a whole run's budget.
  Bits bits;
  bits.uniformTables();
  for (int i = 0; i < 4; i++) {
    define(bits, {i, false, 0, false, 1, {}, loopProgram()});
    bits.literals("x");
  }
  bits.endOfFileKeepTables();
  Harness h;
  h.decode(bits.done(), 4);
  EXPECT_LE(h.decoder.filterMachine.instructionsRun(), uint64_t(kFileFilterBase + 4 * kFileFilterPerByte));
  EXPECT_TRUE(h.decoder.outputDamaged());
}

TEST(FilterQueue, LoopingFilesCostNoMoreThanTheArchiveAllows) {
  Bits bits;
  bits.uniformTables();
  define(bits, {0, false, 0, false, 1, {}, loopProgram()});
  bits.literals("x").endOfFileKeepTables();
  const Bytes packed = bits.done();
  Harness h;
  const int files = 4;
  for (int i = 0; i < files; i++) h.decode(packed, 1);
  EXPECT_LE(h.decoder.filterMachine.instructionsRun(),
            uint64_t(kArchiveFilterBase + files * int64_t(packed.size()) * kArchiveFilterPerPackedByte));
}

TEST(FilterQueue, PendingApplicationsAreCapped) {
  // Blocks that start far ahead never come due; past the cap a definition fails and the
  // file stops there.
  Bits bits;
  bits.uniformTables().literals("a");
  define(bits, {0, false, 100000, false, 1, {}, addProgram()});
  for (size_t i = 1; i <= kMaxPendingFilters; i++) define(bits, {-1, false, 100000, false, 1});
  bits.literals("b").endOfFileKeepTables();
  Harness h;
  EXPECT_EQ(h.decode(bits.done(), 2), "a");
  EXPECT_LE(h.decoder.pendingCount, kMaxPendingFilters);
}

TEST(FilterQueue, DefinitionMemoryIsCapped) {
  // Distinct definitions of 30 KB of code each; the instructions parsed from them would
  // soon pass the cap.
  Bits bits;
  bits.uniformTables().literals("a");
  Bytes code(30000, 0);
  for (int i = 0; i < 40; i++) {
    code[1] = uint8_t(i);
    code[0] = code[1];  // the check byte: XOR of the others
    define(bits, {i, false, 100000, false, 1, {}, code});
  }
  bits.literals("b").endOfFileKeepTables();
  Harness h;
  EXPECT_EQ(h.decode(bits.done(), 2), "a");
  EXPECT_LE(h.decoder.filterMemory, kMaxFilterMemory);
}

}  // namespace
}  // namespace filtertest
