// FilterAssembler: writes programs for the module's filter machine. Instructions are
// collected with symbolic labels and encoded on finish: opcode, byte-mode bit, operands in
// their shortest number form, jump targets as absolute instruction indices, and the check
// byte in front. Also the writer's own programs for the x86 and delta filters.
#pragma once

#include <stdint.h>

#include <vector>

#include "Bytes.h"

namespace vokpack {

enum VmOp : uint8_t {
  kVmMov = 0, kVmCmp = 1, kVmAdd = 2, kVmSub = 3, kVmJz = 4, kVmJnz = 5, kVmInc = 6, kVmDec = 7,
  kVmJmp = 8, kVmXor = 9, kVmAnd = 10, kVmOr = 11, kVmTest = 12, kVmJs = 13, kVmJns = 14,
  kVmJb = 15, kVmJbe = 16, kVmJa = 17, kVmJae = 18, kVmPush = 19, kVmPop = 20, kVmCall = 21,
  kVmRet = 22, kVmNot = 23, kVmShl = 24, kVmShr = 25, kVmSar = 26, kVmNeg = 27, kVmMovzx = 32,
  kVmMovsx = 33, kVmXchg = 34, kVmMul = 35, kVmDiv = 36, kVmAdc = 37, kVmSbb = 38,
};

struct VmArg {
  enum Kind : uint8_t { Reg, Imm, Mem, MemBase, Abs, Label } kind;
  uint32_t reg;
  uint32_t value;
};
inline VmArg vmReg(uint32_t r) { return {VmArg::Reg, r, 0}; }
inline VmArg vmImm(uint32_t v) { return {VmArg::Imm, 0, v}; }
inline VmArg vmMem(uint32_t r) { return {VmArg::Mem, r, 0}; }
inline VmArg vmMem(uint32_t r, uint32_t base) { return {VmArg::MemBase, r, base}; }
inline VmArg vmAbs(uint32_t address) { return {VmArg::Abs, 0, address}; }

class FilterAssembler {
 public:
  using Label = uint32_t;

  Label newLabel();
  void bind(Label label);  // the next instruction
  void op(VmOp opcode, bool byteMode = false);
  void op(VmOp opcode, VmArg a, bool byteMode = false);
  void op(VmOp opcode, VmArg a, VmArg b, bool byteMode = false);
  void jump(VmOp opcode, Label target);
  // The bytecode, ending with an explicit ret so that padding bits decode harmlessly.
  Bytes finish();

 private:
  struct Item {
    VmOp opcode;
    bool byteMode;
    int operands;
    VmArg a, b;
  };
  std::vector<Item> items_;
  std::vector<int64_t> labels_;
};

// The writer's interpreted forms of two standard filters (registers as the module sets
// them: r4 block size, r6 file position, r0 channels).
Bytes x86FilterProgram(bool jumps);
Bytes deltaFilterProgram();

}  // namespace vokpack
