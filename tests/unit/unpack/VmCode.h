// Test-side bytecode builder for the filter machine, written from the encoding tables and
// independent of the writer's assembler: a bit writer, operand encoders and the check byte.
#pragma once

#include <cstdint>
#include <vector>

#include "unpack/FilterMachine.h"

namespace filtertest {

using Bytes = std::vector<uint8_t>;

class BitWriter {
 public:
  void bits(uint32_t value, int count) {
    for (int i = count - 1; i >= 0; i--) {
      if (used_ % 8 == 0) bytes_.push_back(0);
      if ((value >> i) & 1) bytes_.back() |= uint8_t(0x80 >> (used_ % 8));
      used_++;
    }
  }
  // The variable-length number, in the shortest form that holds the value.
  void number(uint32_t v) {
    if (v < 16) {
      bits(0, 2), bits(v, 4);                 // 00 vvvv
    } else if (v < 256) {
      bits(1, 2), bits(v, 8);                 // 01 vvvvvvvv (high nibble not 0)
    } else if (v >= 0xFFFFFF00u) {
      bits(1, 2), bits(0, 4), bits(v & 0xFF, 8);  // 01 0000 vvvvvvvv: -256 to -1
    } else if (v < 0x10000) {
      bits(2, 2), bits(v, 16);                // 10 + 16 bits
    } else {
      bits(3, 2), bits(v >> 16, 16), bits(v & 0xFFFF, 16);  // 11 + 32 bits
    }
  }
  const Bytes& bytes() const { return bytes_; }

 private:
  Bytes bytes_;
  long used_ = 0;
};

// An operand as the encoder sees it.
struct Arg {
  enum Kind { Reg, Imm, Mem, MemBase, Abs } kind;
  uint32_t reg;
  uint32_t value;
};
inline Arg R(uint32_t r) { return {Arg::Reg, r, 0}; }
inline Arg I(uint32_t v) { return {Arg::Imm, 0, v}; }
inline Arg M(uint32_t r) { return {Arg::Mem, r, 0}; }                    // [r]
inline Arg MB(uint32_t r, uint32_t base) { return {Arg::MemBase, r, base}; }  // [r + base]
inline Arg A(uint32_t address) { return {Arg::Abs, 0, address}; }         // [address]

class VmCode {
 public:
  VmCode() { w_.bits(0, 1); }  // no static data
  explicit VmCode(const Bytes& staticData) {
    w_.bits(1, 1);
    w_.number(uint32_t(staticData.size() - 1));
    for (uint8_t b : staticData) w_.bits(b, 8);
  }

  VmCode& op(uint32_t opcode, bool byteMode = false) {
    if (opcode < 8) w_.bits(opcode, 4);       // 0ooo
    else w_.bits(opcode + 24, 6);             // 1ooooo: opcodes 8 to 39
    byteMode_ = byteMode;
    if (hasByteMode(opcode)) w_.bits(byteMode ? 1 : 0, 1);
    return *this;
  }
  VmCode& arg(const Arg& a) {
    switch (a.kind) {
      case Arg::Reg: w_.bits(8 | a.reg, 4); break;                          // 1rrr
      case Arg::Imm:
        w_.bits(0, 2);                                                       // 00
        if (byteMode_) w_.bits(a.value & 0xFF, 8);
        else w_.number(a.value);
        break;
      case Arg::Mem: w_.bits(0x10 | a.reg, 6); break;                       // 010rrr
      case Arg::MemBase: w_.bits(0x30 | a.reg, 7), w_.number(a.value); break;  // 0110rrr base
      case Arg::Abs: w_.bits(7, 4), w_.number(a.value); break;              // 0111 base
    }
    return *this;
  }
  VmCode& i0(uint32_t opcode) { return op(opcode); }
  VmCode& i1(uint32_t opcode, Arg a, bool byteMode = false) { return op(opcode, byteMode).arg(a); }
  VmCode& i2(uint32_t opcode, Arg a, Arg b, bool byteMode = false) { return op(opcode, byteMode).arg(a).arg(b); }
  // Jump or call to an absolute instruction index (the v >= 256 form).
  VmCode& jump(uint32_t opcode, uint32_t index) { return op(opcode).arg(I(index + 256)); }

  // The bytecode: the check byte (XOR of all others) followed by the bits.
  Bytes build() const {
    Bytes out(1, 0);
    for (uint8_t b : w_.bytes()) out.push_back(b), out[0] ^= b;
    return out;
  }

  static bool hasByteMode(uint32_t opcode) {
    switch (opcode) {
      case kOpMov: case kOpCmp: case kOpAdd: case kOpSub: case kOpInc: case kOpDec: case kOpXor:
      case kOpAnd: case kOpOr: case kOpTest: case kOpNot: case kOpShl: case kOpShr: case kOpSar:
      case kOpNeg: case kOpXchg: case kOpMul: case kOpDiv: case kOpAdc: case kOpSbb:
        return true;
      default:
        return false;
    }
  }

 private:
  BitWriter w_;
  bool byteMode_ = false;
};

}  // namespace filtertest
