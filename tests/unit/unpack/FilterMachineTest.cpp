// The filter machine: every operation with its flags in 32-bit and byte mode, jumps and
// their relative encodings, the stack, memory operands and masking, the check byte, the
// budget, output ranges, and random bytecode that must neither escape nor hang.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "StandardBytecode.h"
#include "VmCode.h"
#include "VmHarness.h"

namespace filtertest {
namespace {

constexpr uint32_t CF = 0x1, ZF = 0x2, SF = 0x80000000u;

struct OpCase {
  const char* name;
  uint32_t opcode;
  bool byteMode;
  uint32_t a, b, flagsIn;
  uint32_t wantA, wantB, wantFlags;
};

// r0 = A and r1 = B going in; flags preset through push/popf so "unchanged" shows.
const OpCase kOpCases[] = {
    {"mov", kOpMov, false, 0x12345678, 0xAABBCCDD, CF, 0xAABBCCDD, 0xAABBCCDD, CF},
    {"mov byte", kOpMov, true, 0x12345678, 0xAABBCCDD, CF, 0x123456DD, 0xAABBCCDD, CF},
    {"cmp below", kOpCmp, false, 5, 7, 0, 5, 7, CF | SF},
    {"cmp equal", kOpCmp, false, 7, 7, CF, 7, 7, ZF},
    {"cmp above", kOpCmp, false, 7, 5, ZF, 7, 5, 0},
    {"cmp byte", kOpCmp, true, 0x101, 0x2, 0, 0x101, 0x2, CF | SF},
    {"add to zero", kOpAdd, false, 0xFFFFFFFF, 1, 0, 0, 1, ZF},
    {"add carry", kOpAdd, false, 0xFFFFFFFF, 2, 0, 1, 2, CF},
    {"add sign", kOpAdd, false, 0x7FFFFFFF, 1, CF, 0x80000000, 1, SF},
    {"add byte FF+01", kOpAdd, true, 0xAAAA00FF, 0x01, CF | ZF, 0xAAAA0000, 0x01, 0},
    {"sub borrow", kOpSub, false, 5, 7, 0, 0xFFFFFFFE, 7, CF | SF},
    {"sub byte", kOpSub, true, 0x1105, 0x07, 0, 0x11FE, 0x07, CF | SF},
    {"inc to zero", kOpInc, false, 0xFFFFFFFF, 0, CF, 0, 0, ZF},
    {"inc byte", kOpInc, true, 0x12FF, 0, ZF, 0x1200, 0, 0},
    {"dec below zero", kOpDec, false, 0, 0, 0, 0xFFFFFFFF, 0, SF},
    {"dec byte", kOpDec, true, 0x1200, 0, 0, 0x12FF, 0, SF},
    {"xor", kOpXor, false, 0xFF00FF00, 0xFF00FF00, CF, 0, 0xFF00FF00, ZF},
    {"and", kOpAnd, false, 0x80000001, 0x80000000, 0, 0x80000000, 0x80000000, SF},
    {"or byte", kOpOr, true, 0x1200, 0x0F, ZF, 0x120F, 0x0F, 0},
    {"test", kOpTest, false, 0xF0, 0x0F, CF, 0xF0, 0x0F, ZF},
    {"not", kOpNot, false, 0x0F0F0F0F, 0, ZF, 0xF0F0F0F0, 0, ZF},
    {"not byte", kOpNot, true, 0x1234, 0, CF, 0x12CB, 0, CF},
    {"shl 1", kOpShl, false, 0x80000001, 1, 0, 2, 1, CF},
    {"shl 0 takes CF from bit 0", kOpShl, false, 0x80000001, 0, 0, 0x80000001, 0, CF | SF},
    {"shl 0 of even value", kOpShl, false, 2, 0, CF, 2, 0, 0},
    {"shl count mod 32", kOpShl, false, 1, 33, 0, 2, 33, 0},
    {"shl byte", kOpShl, true, 0x1281, 1, 0, 0x1202, 1, 0},
    {"shr", kOpShr, false, 3, 1, 0, 1, 1, CF},
    {"shr 31", kOpShr, false, 0x80000000, 31, 0, 1, 31, 0},
    {"sar", kOpSar, false, 0x80000000, 4, 0, 0xF8000000, 4, SF},
    {"sar byte is logical", kOpSar, true, 0x80, 4, 0, 0x08, 4, 0},
    {"neg", kOpNeg, false, 1, 0, 0, 0xFFFFFFFF, 0, CF | SF},
    {"neg zero", kOpNeg, false, 0, 0, CF, 0, 0, ZF},
    {"neg byte", kOpNeg, true, 0x1201, 0, 0, 0x12FF, 0, CF | SF},
    {"movzx", kOpMovzx, false, 0x99999999, 0x1234ABCD, CF, 0xCD, 0x1234ABCD, CF},
    {"movsx", kOpMovsx, false, 0, 0x1234ABCD, 0, 0xFFFFFFCD, 0x1234ABCD, 0},
    {"xchg", kOpXchg, false, 1, 2, ZF, 2, 1, ZF},
    {"xchg byte", kOpXchg, true, 0x1111AA, 0x2222BB, 0, 0x1111BB, 0x2222AA, 0},
    {"mul", kOpMul, false, 0x10000, 0x10001, CF, 0x10000, 0x10001, CF},
    {"mul byte", kOpMul, true, 0x1210, 0x10, 0, 0x1200, 0x10, 0},
    {"div", kOpDiv, false, 100, 7, ZF, 14, 7, ZF},
    {"div by zero", kOpDiv, false, 100, 0, 0, 100, 0, 0},
    {"div byte", kOpDiv, true, 0x12FF, 0x10, 0, 0x120F, 0x10, 0},
    {"adc with carry", kOpAdc, false, 1, 1, CF, 3, 1, 0},
    {"adc to zero", kOpAdc, false, 0xFFFFFFFF, 0, CF, 0, 0, ZF},
    {"adc back to A", kOpAdc, false, 5, 0xFFFFFFFF, CF, 5, 0xFFFFFFFF, CF},
    {"adc without carry", kOpAdc, false, 2, 3, ZF, 5, 3, 0},
    {"adc byte", kOpAdc, true, 0x12FF, 0, CF, 0x1200, 0, 0},
    {"sbb with carry", kOpSbb, false, 5, 3, CF, 1, 3, 0},
    {"sbb back to A", kOpSbb, false, 5, 0xFFFFFFFF, CF, 5, 0xFFFFFFFF, CF},
    {"sbb below zero", kOpSbb, false, 0, 0, CF, 0xFFFFFFFF, 0, CF | SF},
    {"sbb byte", kOpSbb, true, 0x1200, 0, CF, 0x12FF, 0, CF | SF},
    {"nop", kOpNop, false, 7, 8, CF, 7, 8, CF},
};

bool isUnary(uint32_t opcode) {
  return opcode == kOpInc || opcode == kOpDec || opcode == kOpNot || opcode == kOpNeg;
}

TEST(FilterMachine, EveryOperationStoresAndSetsFlagsAsTabled) {
  VmHarness vm;
  for (const OpCase& c : kOpCases) {
    SCOPED_TRACE(c.name);
    VmCode code;
    code.i1(kOpPush, I(c.flagsIn)).i0(kOpPopf);
    if (c.opcode == kOpNop) code.i0(kOpNop);
    else if (isUnary(c.opcode)) code.i1(c.opcode, R(0), c.byteMode);
    else code.i2(c.opcode, R(0), R(1), c.byteMode);
    vm.prepare(code.build());
    vm.run({0}, {c.a, c.b});
    EXPECT_EQ(vm.reg(0), c.wantA);
    EXPECT_EQ(vm.reg(1), c.wantB);
    EXPECT_EQ(vm.flags(), c.wantFlags);
  }
}

TEST(FilterMachine, ByteModeImmediatesAndMemoryOperandsTouchOneByte) {
  VmHarness vm;
  VmCode code;
  code.i2(kOpMov, A(0x100), I(0x11223344))      // 32-bit store at 0x100
      .i2(kOpAdd, A(0x101), I(0xFF), true)      // byte add: 0x33 + 0xFF stores 0x32
      .i2(kOpMov, R(2), M(1))                   // r2 = [r1]
      .i2(kOpMov, MB(1, 8), R(2))               // [r1 + 8] = r2
      .i2(kOpMovzx, R(3), MB(1, 1));            // r3 = byte [r1 + 1]
  vm.prepare(code.build());
  vm.run({0}, {0, 0x100});
  EXPECT_EQ(vm.mem32(0x100), 0x11223244u);
  EXPECT_EQ(vm.reg(2), 0x11223244u);
  EXPECT_EQ(vm.mem32(0x108), 0x11223244u);
  EXPECT_EQ(vm.reg(3), 0x32u);
}

TEST(FilterMachine, AddressesWrapIntoTheMemory) {
  VmHarness vm;
  VmCode code;
  code.i2(kOpMov, MB(1, 0x10), I(0xCAFEBABE))   // r1 = -1: 0xFFFFFFFF + 0x10 -> 0xF
      .i2(kOpMov, A(0x3FFFF), I(0xA1B2C3D4))    // 32-bit write at the last address
      .i2(kOpMov, R(2), A(0x3FFFF))
      .i2(kOpMov, R(7), I(2))                   // stack pointer near the bottom
      .i1(kOpPush, I(0x55667788))               // lands at 0x3FFFE
      .i0(kOpPusha)
      .i2(kOpMov, R(7), I(0x40000));
  vm.prepare(code.build());
  vm.run({0}, {0, 0xFFFFFFFF});
  EXPECT_EQ(vm.mem32(0xF), 0xCAFEBABEu);
  EXPECT_EQ(vm.reg(2), 0xA1B2C3D4u);
  EXPECT_EQ(vm.machine().memory()[0x3FFFE], 0x88);
}

struct JumpCase {
  uint32_t opcode;
  uint32_t flags;
  bool taken;
};

TEST(FilterMachine, ConditionalJumpsFollowTheirFlags) {
  const JumpCase cases[] = {
      {kOpJmp, 0, true},       {kOpJz, ZF, true},       {kOpJz, CF, false},
      {kOpJnz, ZF, false},     {kOpJnz, SF, true},      {kOpJs, SF, true},
      {kOpJs, ZF, false},      {kOpJns, SF, false},     {kOpJns, CF, true},
      {kOpJb, CF, true},       {kOpJb, ZF, false},      {kOpJbe, CF, true},
      {kOpJbe, ZF, true},      {kOpJbe, SF, false},     {kOpJa, 0, true},
      {kOpJa, CF, false},      {kOpJa, ZF, false},      {kOpJae, SF, true},
      {kOpJae, CF, false},
  };
  VmHarness vm;
  for (const JumpCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "opcode " << c.opcode << " flags " << c.flags);
    VmCode code;
    code.i1(kOpPush, I(c.flags)).i0(kOpPopf)   // 0, 1
        .jump(c.opcode, 4)                     // 2
        .i2(kOpMov, R(0), I(1));               // 3; 4 is the closing ret
    vm.prepare(code.build());
    vm.run({0});
    EXPECT_EQ(vm.reg(0), c.taken ? 0u : 1u);
  }
}

TEST(FilterMachine, RelativeJumpImmediatesBecomeInstructionIndices) {
  struct Case {
    uint32_t v;
    uint32_t want;  // from instruction 150
  } cases[] = {
      {256 + 7, 7},   {300, 44},      {255, 150 + 255 - 264}, {136, 150 + 136 - 264},
      {135, 150 + 135 - 8}, {16, 150 + 16 - 8}, {15, 150 + 15 - 16}, {8, 150 + 8 - 16},
      {7, 157},       {0, 150},       {0xFFFFFFFE, 148},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.v);
    VmCode code;
    for (int i = 0; i < 150; i++) code.i0(kOpNop);
    code.op(kOpJmp).arg(I(c.v));
    code.op(kOpCall).arg(I(c.v));
    code.op(kOpJmp).arg(R(0));  // register targets stay as they are
    VmHarness vm;
    vm.prepare(code.build());
    const Instruction* in = vm.definition().instructions;
    EXPECT_EQ(in[150].op1.value, c.want);
    EXPECT_EQ(in[151].op1.value, int32_t(c.v) >= 256 ? c.want : c.want + 1);
    EXPECT_EQ(in[152].op1.kind, kOperandRegister);
  }
}

TEST(FilterMachine, BackwardLoopAndSubroutineRun) {
  VmHarness vm;
  VmCode code;
  code.i2(kOpMov, R(0), I(10))   // 0
      .i1(kOpInc, R(1))          // 1: loop
      .op(kOpDec).arg(R(0))      // 2
      .op(kOpJnz).arg(I(15))     // 3: back to 2 (3 + 15 - 16)
      .jump(kOpCall, 6)          // 4
      .jump(kOpJmp, 100)         // 5: past the end ends the program
      .i2(kOpAdd, R(2), I(5))    // 6: subroutine
      .i0(kOpRet);               // 7
  vm.prepare(code.build());
  vm.run({0});
  EXPECT_EQ(vm.reg(0), 0u);
  EXPECT_EQ(vm.reg(1), 1u);      // the loop re-enters at 2, so r1 counts once
  EXPECT_EQ(vm.reg(2), 5u);
  EXPECT_EQ(vm.reg(7), 0x40000u);
}

TEST(FilterMachine, StackOperations) {
  VmHarness vm;
  VmCode code;
  code.i2(kOpMov, R(0), I(0xA0)).i2(kOpMov, R(5), I(0xA5))
      .i0(kOpPusha)
      .i2(kOpMov, R(0), I(0)).i2(kOpMov, R(5), I(0))
      .i2(kOpMov, R(6), R(7))    // r6 = stack pointer after pusha
      .i0(kOpPopa)               // r6 comes back as well
      .i1(kOpPush, I(CF | SF)).i0(kOpPopf)
      .i0(kOpPushf).i1(kOpPop, R(2))
      .i1(kOpPush, I(0x1234)).i1(kOpPop, R(3));
  vm.prepare(code.build());
  vm.run({0}, {0, 0, 0, 0, 0, 0, 0x66});
  EXPECT_EQ(vm.reg(0), 0xA0u);
  EXPECT_EQ(vm.reg(5), 0xA5u);
  EXPECT_EQ(vm.reg(6), 0x66u);
  EXPECT_EQ(vm.reg(2), CF | SF);
  EXPECT_EQ(vm.reg(3), 0x1234u);
  EXPECT_EQ(vm.reg(7), 0x40000u);
  EXPECT_EQ(vm.mem32(0x40000 - 32), 0x40000u);  // pusha stored r7 lowest
  EXPECT_EQ(vm.mem32(0x40000 - 28), 0x66u);     // r6 just above it
}

TEST(FilterMachine, RetAtStackTopAndJumpsPastTheEndFinishNormally) {
  VmHarness vm;
  VmCode code;
  code.i2(kOpMov, R(0), I(1)).i0(kOpRet).i2(kOpMov, R(0), I(2));
  vm.prepare(code.build());
  vm.run({0});
  EXPECT_EQ(vm.reg(0), 1u);

  VmCode pastEnd;
  pastEnd.i2(kOpMov, R(0), I(1)).i2(kOpMov, R(1), I(0xFFFFFFFF)).i1(kOpJmp, R(1)).i2(kOpMov, R(0), I(2));
  vm.prepare(pastEnd.build());
  vm.run({0});
  EXPECT_EQ(vm.reg(0), 1u);
}

TEST(FilterMachine, BadCheckByteGivesAProgramOfOneRet) {
  VmCode code;
  code.i2(kOpMov, A(0), I(0xFFFFFFFF));
  Bytes bytes = code.build();
  bytes[0] ^= 1;
  VmHarness vm;
  vm.prepare(bytes);
  ASSERT_EQ(vm.definition().instructionCount, 1);
  EXPECT_EQ(vm.definition().instructions[0].opcode, kOpRet);
  const Bytes block = {1, 2, 3, 4, 5};
  EXPECT_EQ(vm.run(block), block);
}

TEST(FilterMachine, StaticDataFollowsTheGlobalData) {
  VmCode code(Bytes{0xDE, 0xAD, 0xBE, 0xEF});
  code.i2(kOpMov, R(0), A(0x3C040));
  VmHarness vm;
  vm.prepare(code.build());
  vm.run({0});
  EXPECT_EQ(vm.reg(0), 0xEFBEADDEu);
}

TEST(FilterMachine, EndlessLoopExhaustsTheBudgetAndDisablesTheDefinition) {
  VmCode code;
  code.i1(kOpInc, R(0)).jump(kOpJmp, 0);  // never ends
  VmHarness vm;
  vm.prepare(code.build());
  const Bytes block = {9, 8, 7};
  EXPECT_EQ(vm.run(block), block);  // output still comes from the header fields
  // inc and jmp each cost one unit; the check at the 12,500,000th jump fails. The count
  // bounds the work, whatever the machine's load.
  EXPECT_EQ(vm.reg(0), 12500000u);
  EXPECT_EQ(vm.definition().instructions[0].opcode, kOpRet);
  EXPECT_EQ(vm.run(block), block);
  EXPECT_EQ(vm.reg(0), 0u);
}

// A block handed over with setInput leaves the machine as a copied one does: the x86
// filters convert it on its way in; another program, an x86 filter whose size register is
// not the block's, and a run the allowance stops before its filter all see the plain copy.
TEST(FilterMachine, InputBlockEndsAsACopiedBlockDoes) {
  Bytes code(16000);
  for (size_t i = 0; i < code.size(); i++) code[i] = uint8_t(i * 37 % 251);
  for (size_t i = 3; i + 5 < code.size(); i += 11 + i % 7) code[i] = i % 3 ? 0xE8 : 0xE9;
  VmCode other;
  other.i2(kOpXor, A(0), I(0x55)).i2(kOpMov, A(0x3C01C), I(100));
  struct Case {
    const char* name;
    Bytes program;
    uint32_t sizeRegister;  // 0: the block's size
    int64_t allowance;
  } cases[] = {
      {"x86 calls and jumps", vokpack::standardBytecode(vokpack::StandardFilter::X86CallsJumps), 0, INT64_MAX},
      {"x86 calls", vokpack::standardBytecode(vokpack::StandardFilter::X86Calls), 0, INT64_MAX},
      {"x86, a shorter size register", vokpack::standardBytecode(vokpack::StandardFilter::X86CallsJumps), uint32_t(code.size() - 7), INT64_MAX},
      {"another program", other.build(), 0, INT64_MAX},
      {"no allowance left", vokpack::standardBytecode(vokpack::StandardFilter::X86CallsJumps), 0, 0},
  };
  for (const Case& c : cases) {
    VmHarness copied, given;
    for (VmHarness* vm : {&copied, &given}) {
      vm->prepare(c.program);
      vm->machine().setAllowance(c.allowance);
      // Earlier contents behind the block, which a filter must neither lose nor see.
      vm->run(Bytes(20000, 0xA5), {}, false);
      vm->machine().setAllowance(c.allowance);
    }
    const uint32_t fileOffset = 0x1234;
    const Bytes want = copied.run(code, {0, 0, 0, 0, c.sizeRegister, 0, fileOffset}, false);
    const Bytes got = given.run(code, {0, 0, 0, 0, c.sizeRegister, 0, fileOffset}, true);
    EXPECT_EQ(got, want) << c.name;
    EXPECT_EQ(0, memcmp(given.machine().memory(), copied.machine().memory(), kVmMemorySize)) << c.name;
    if (c.allowance != 0 && c.sizeRegister == 0 && c.program.size() > 40) {
      EXPECT_NE(got, code) << c.name << ": the filter ran";
    }
  }
}

TEST(FilterMachine, OutputRangeMustEndBelowTheMemoryEnd) {
  struct Case {
    uint32_t size, pos, wantSize, wantPos;
  } cases[] = {
      {0x100, 0x3FF00, 0, 0},          // reaches 0x40000 exactly
      {0xFF, 0x3FF00, 0xFF, 0x3FF00},
      {0x7FFFFFFF, 0x40000, 0x3FFFF, 0},  // both masked first
      {0x10, 0x3C000, 0x10, 0x3C000},
  };
  for (const Case& c : cases) {
    VmCode code;
    code.i2(kOpMov, A(0x3C01C), I(c.size)).i2(kOpMov, A(0x3C020), I(c.pos));
    VmHarness vm;
    vm.prepare(code.build());
    EXPECT_EQ(vm.run({1, 2}).size(), c.wantSize);
    EXPECT_EQ(vm.outputAddress(), c.wantPos);
  }
}

TEST(FilterMachine, GlobalHeaderAndRegistersReachTheProgram) {
  VmCode code;
  code.i2(kOpMov, R(0), A(0x3C01C)).i2(kOpMov, R(1), A(0x3C018)).i2(kOpAdd, MB(3, 0x2C), I(1));
  VmHarness vm;
  vm.prepare(code.build());
  vm.run(Bytes(77), {0, 0, 0, 0, 0, 0, 0xABC});
  EXPECT_EQ(vm.reg(0), 77u);
  EXPECT_EQ(vm.reg(1), 0xABCu);
  EXPECT_EQ(vm.mem32(0x3C02C), 1u);
  EXPECT_EQ(vm.reg(4), 77u);
}

// Random bytecode with a valid check byte: whatever it parses to, running it stays inside
// the memory (checked by the sanitizer builds), ends, and yields an in-range output.
TEST(FilterMachine, RandomBytecodeStaysInsideAndEnds) {
  std::mt19937 random(1234);
  VmHarness vm;
  for (int round = 0; round < 30; round++) {
    Bytes code(1 + random() % 200);
    for (auto& b : code) b = uint8_t(random());
    code[0] = 0;
    for (size_t i = 1; i < code.size(); i++) code[0] ^= code[i];
    vm.prepare(code);
    Bytes block(random() % 5000);
    Bytes out = vm.run(block, {uint32_t(random()), uint32_t(random()), 0, 0, 0, uint32_t(random())});
    EXPECT_LT(vm.outputAddress() + out.size(), 0x40000u);
  }
}

}  // namespace
}  // namespace filtertest
