// Encoding of filter-machine programs, and the writer's x86 and delta programs.
#include "FilterAssembler.h"

#include <stdexcept>

#include "BitWriter.h"

namespace vokpack {

namespace {

constexpr uint32_t kLabelBias = 256;  // immediates of 256 and above are absolute indices

bool hasByteMode(VmOp op) {
  switch (op) {
    case kVmMov: case kVmCmp: case kVmAdd: case kVmSub: case kVmInc: case kVmDec: case kVmXor:
    case kVmAnd: case kVmOr: case kVmTest: case kVmNot: case kVmShl: case kVmShr: case kVmSar:
    case kVmNeg: case kVmXchg: case kVmMul: case kVmDiv: case kVmAdc: case kVmSbb:
      return true;
    default:
      return false;
  }
}

// The variable-length number in its shortest form.
void putNumber(BitWriter& w, uint32_t v) {
  if (v < 16) {
    w.put(0, 2), w.put(v, 4);
  } else if (v < 256) {
    w.put(1, 2), w.put(v, 8);
  } else if (v >= 0xFFFFFF00u) {
    w.put(1, 2), w.put(0, 4), w.put(v & 0xFF, 8);
  } else if (v < 0x10000) {
    w.put(2, 2), w.put(v, 16);
  } else {
    w.put(3, 2), w.put(v, 32);
  }
}

void putArg(BitWriter& w, const VmArg& a, bool byteMode, uint32_t labelIndex) {
  switch (a.kind) {
    case VmArg::Reg: w.put(8 | a.reg, 4); break;
    case VmArg::Imm:
    case VmArg::Label: {
      const uint32_t v = a.kind == VmArg::Label ? labelIndex : a.value;
      w.put(0, 2);
      if (byteMode) w.put(v & 0xFF, 8);
      else putNumber(w, v);
      break;
    }
    case VmArg::Mem: w.put(0x10 | a.reg, 6); break;
    case VmArg::MemBase: w.put(0x30 | a.reg, 7), putNumber(w, a.value); break;
    case VmArg::Abs: w.put(7, 4), putNumber(w, a.value); break;
  }
}

}  // namespace

FilterAssembler::Label FilterAssembler::newLabel() {
  labels_.push_back(-1);
  return Label(labels_.size() - 1);
}

void FilterAssembler::bind(Label label) { labels_.at(label) = int64_t(items_.size()); }

void FilterAssembler::op(VmOp opcode, bool byteMode) { items_.push_back({opcode, byteMode, 0, {}, {}}); }

void FilterAssembler::op(VmOp opcode, VmArg a, bool byteMode) { items_.push_back({opcode, byteMode, 1, a, {}}); }

void FilterAssembler::op(VmOp opcode, VmArg a, VmArg b, bool byteMode) {
  items_.push_back({opcode, byteMode, 2, a, b});
}

void FilterAssembler::jump(VmOp opcode, Label target) {
  items_.push_back({opcode, false, 1, {VmArg::Label, 0, target}, {}});
}

Bytes FilterAssembler::finish() {
  op(kVmRet);
  BitWriter w;
  w.put(0, 1);  // no static data
  for (const Item& it : items_) {
    if (it.opcode < 8) w.put(it.opcode, 4);
    else w.put(it.opcode + 24u, 6);
    const bool byteMode = hasByteMode(it.opcode) && it.byteMode;
    if (hasByteMode(it.opcode)) w.put(byteMode ? 1 : 0, 1);
    uint32_t target = 0;
    if (it.operands >= 1 && it.a.kind == VmArg::Label) {
      const int64_t index = labels_.at(it.a.value);
      if (index < 0) throw std::logic_error("filter program: unbound label");
      target = uint32_t(index) + kLabelBias;
    }
    if (it.operands >= 1) putArg(w, it.a, byteMode, target);
    if (it.operands == 2) putArg(w, it.b, byteMode, 0);
  }
  Bytes body = w.finish();
  Bytes code(1, 0);
  for (uint8_t b : body) code.push_back(b), code[0] ^= b;
  return code;
}

// r0 position p, r1 opcode byte, r2 offset, r3 address, r5 limit n - 4.
Bytes x86FilterProgram(bool jumps) {
  FilterAssembler a;
  const auto loop = a.newLabel(), convert = a.newLabel(), negative = a.newLabel(), next = a.newLabel(),
             done = a.newLabel();
  a.op(kVmCmp, vmReg(4), vmImm(0x3C000));
  a.jump(kVmJae, done);
  a.op(kVmCmp, vmReg(4), vmImm(5));
  a.jump(kVmJb, done);
  a.op(kVmMov, vmReg(5), vmReg(4));
  a.op(kVmSub, vmReg(5), vmImm(4));
  a.op(kVmMov, vmReg(0), vmImm(0));
  a.bind(loop);
  a.op(kVmCmp, vmReg(0), vmReg(5));
  a.jump(kVmJae, done);
  a.op(kVmMovzx, vmReg(1), vmMem(0));
  a.op(kVmInc, vmReg(0));
  a.op(kVmCmp, vmReg(1), vmImm(0xE8));
  a.jump(kVmJz, convert);
  if (jumps) {
    a.op(kVmCmp, vmReg(1), vmImm(0xE9));
    a.jump(kVmJz, convert);
  }
  a.jump(kVmJmp, loop);
  a.bind(convert);
  a.op(kVmMov, vmReg(2), vmReg(0));
  a.op(kVmAdd, vmReg(2), vmReg(6));
  a.op(kVmMov, vmReg(3), vmMem(0));
  a.op(kVmTest, vmReg(3), vmReg(3));
  a.jump(kVmJs, negative);
  a.op(kVmCmp, vmReg(3), vmImm(0x1000000));
  a.jump(kVmJae, next);
  a.op(kVmSub, vmReg(3), vmReg(2));
  a.op(kVmMov, vmMem(0), vmReg(3));
  a.jump(kVmJmp, next);
  a.bind(negative);
  a.op(kVmMov, vmReg(1), vmReg(3));
  a.op(kVmAdd, vmReg(1), vmReg(2));
  a.op(kVmTest, vmReg(1), vmReg(1));
  a.jump(kVmJs, next);
  a.op(kVmAdd, vmReg(3), vmImm(0x1000000));
  a.op(kVmMov, vmMem(0), vmReg(3));
  a.bind(next);
  a.op(kVmAdd, vmReg(0), vmImm(4));
  a.jump(kVmJmp, loop);
  a.bind(done);
  return a.finish();
}

// r1 source position q, r2 channel c, r3 output position i, r5 running byte, r6 end 2n.
Bytes deltaFilterProgram() {
  FilterAssembler a;
  const auto channel = a.newLabel(), inner = a.newLabel(), nextChannel = a.newLabel(), done = a.newLabel();
  a.op(kVmMov, vmAbs(0x3C020), vmReg(4));  // output behind the input
  a.op(kVmCmp, vmReg(4), vmImm(0x1E000));
  a.jump(kVmJae, done);
  a.op(kVmMov, vmReg(6), vmReg(4));
  a.op(kVmAdd, vmReg(6), vmReg(4));
  a.op(kVmMov, vmReg(1), vmImm(0));
  a.op(kVmMov, vmReg(2), vmImm(0));
  a.bind(channel);
  a.op(kVmCmp, vmReg(2), vmReg(0));
  a.jump(kVmJae, done);
  a.op(kVmCmp, vmReg(2), vmReg(4));
  a.jump(kVmJae, done);
  a.op(kVmMov, vmReg(3), vmReg(4));
  a.op(kVmAdd, vmReg(3), vmReg(2));
  a.op(kVmMov, vmReg(5), vmImm(0));
  a.bind(inner);
  a.op(kVmCmp, vmReg(3), vmReg(6));
  a.jump(kVmJae, nextChannel);
  a.op(kVmSub, vmReg(5), vmMem(1), true);
  a.op(kVmInc, vmReg(1));
  a.op(kVmMov, vmMem(3), vmReg(5), true);
  a.op(kVmAdd, vmReg(3), vmReg(0));
  a.jump(kVmJmp, inner);
  a.bind(nextChannel);
  a.op(kVmInc, vmReg(2));
  a.jump(kVmJmp, channel);
  a.bind(done);
  return a.finish();
}

}  // namespace vokpack
