// The filter machine: bytecode parsing, standard-program recognition and the interpreter.
// The interpreter loop (`run`) is the one hot function here; it resolves each operand's
// location once per instruction and dispatches on the opcode with a switch.
#include "unpack/FilterMachine.h"

#include <stdlib.h>
#include <string.h>

#include "crypt/Crc32.h"

namespace {

constexpr uint32_t kCF = 0x1;
constexpr uint32_t kZF = 0x2;
constexpr uint32_t kSF = 0x80000000u;
constexpr uint32_t kStackTop = kVmMemorySize;

// Per opcode: operand count, whether a byte-mode bit follows the opcode, and whether it
// transfers control to its operand (jumps and call, whose immediates are relative).
struct OpcodeInfo {
  uint8_t operands;
  bool byteMode;
  bool jump;
};

const OpcodeInfo kOpcodes[kVmOpcodeCount] = {
    {2, true, false},   // mov
    {2, true, false},   // cmp
    {2, true, false},   // add
    {2, true, false},   // sub
    {1, false, true},   // jz
    {1, false, true},   // jnz
    {1, true, false},   // inc
    {1, true, false},   // dec
    {1, false, true},   // jmp
    {2, true, false},   // xor
    {2, true, false},   // and
    {2, true, false},   // or
    {2, true, false},   // test
    {1, false, true},   // js
    {1, false, true},   // jns
    {1, false, true},   // jb
    {1, false, true},   // jbe
    {1, false, true},   // ja
    {1, false, true},   // jae
    {1, false, false},  // push
    {1, false, false},  // pop
    {1, false, true},   // call
    {0, false, false},  // ret
    {1, true, false},   // not
    {2, true, false},   // shl
    {2, true, false},   // shr
    {2, true, false},   // sar
    {1, true, false},   // neg
    {0, false, false},  // pusha
    {0, false, false},  // popa
    {0, false, false},  // pushf
    {0, false, false},  // popf
    {2, false, false},  // movzx
    {2, false, false},  // movsx
    {2, true, false},   // xchg
    {2, true, false},   // mul
    {2, true, false},   // div
    {2, true, false},   // adc
    {2, true, false},   // sbb
    {0, false, false},  // no operation
    {0, false, false},  // standard filter (made by recognition only)
};

struct StandardProgram {
  uint32_t length;
  uint32_t crc;
  uint32_t kind;
};

const StandardProgram kStandardPrograms[] = {
    {53, 0xAD576887u, kFilterX86Calls},
    {57, 0x3CD7E57Eu, kFilterX86CallsJumps},
    {120, 0x3769893Fu, kFilterIa64},
    {29, 0x0E06077Du, kFilterDelta},
    {149, 0x1C2C5DC8u, kFilterRgb},
    {216, 0xBC85E701u, kFilterAudio},
    {40, 0x46B9C560u, kFilterCapitals},
};

uint32_t resultFlags(uint32_t r) { return r == 0 ? kZF : (r & kSF); }

// Relative jump encodings: small immediates count from the current instruction.
uint32_t jumpTarget(uint32_t v, uint32_t index) {
  int32_t s = int32_t(v);
  if (s >= 256) return v - 256;
  if (s >= 136) return index + v - 264;
  if (s >= 16) return index + v - 8;
  if (s >= 8) return index + v - 16;
  return index + v;
}

Instruction retInstruction() { return Instruction(); }

}  // namespace

FilterProgram::~FilterProgram() { releaseInstructions(); }

void FilterProgram::appendInstruction(const Instruction& instruction) {
  if (instructionCount >= capacity) {
    capacity = int32_t(grownCapacity(size_t(capacity), size_t(instructionCount) + 1));
    instructions = static_cast<Instruction*>(mustRealloc(instructions, sizeof(Instruction) * size_t(capacity)));
  }
  instructions[instructionCount++] = instruction;
}

void FilterProgram::releaseInstructions() {
  free(instructions);
  instructions = nullptr;
  capacity = 0;
}

FilterMachine::~FilterMachine() { free(memory_); }

void FilterMachine::ensureMemory() {
  if (memory_ != nullptr) return;
  memory_ = static_cast<uint8_t*>(mustAlloc(kVmMemorySize + 4));
  memset(memory_, 0, kVmMemorySize + 4);
}

void FilterMachine::setMemory(uint32_t address, const uint8_t* data, uint32_t size) {
  flushInput();
  if (address >= kVmMemorySize || data == memory_ + address) return;
  uint32_t room = kVmMemorySize - address;
  if (size == 0) return;
  memmove(memory_ + address, data, size < room ? size : room);
}

void FilterMachine::setInput(const uint8_t* data, uint32_t size) {
  // A block reaching into the global area is copied at once: the run then lays the global
  // data over its end, as it does over any block.
  if (size > kVmGlobalAddress) {
    setMemory(0, data, size);
    return;
  }
  flushInput();
  input_ = data;
  inputSize_ = size;
}

void FilterMachine::flushInput() {
  if (input_ == nullptr) return;
  const uint8_t* data = input_;
  input_ = nullptr;
  setMemory(0, data, inputSize_);
}

uint32_t FilterMachine::standardFilterKind(const uint8_t* code, uint32_t size) {
  for (const StandardProgram& p : kStandardPrograms)
    if (p.length == size && Crc32Of(code, size) == p.crc) return p.kind;
  return kFilterNone;
}

void FilterMachine::decodeOperand(Operand& op, bool byteMode) {
  uint32_t h = reader_.peek16();
  if (h & 0x8000) {
    op.kind = kOperandRegister;
    op.reg = (h >> 12) & 7;
    reader_.skipBits(4);
  } else if ((h & 0xC000) == 0) {
    op.kind = kOperandImmediate;
    if (byteMode) {
      op.value = (h >> 6) & 0xFF;
      reader_.skipBits(10);
    } else {
      reader_.skipBits(2);
      op.value = reader_.readNumber();
    }
  } else if ((h & 0x2000) == 0) {
    op.kind = kOperandMemory;
    op.reg = (h >> 10) & 7;
    reader_.skipBits(6);
  } else if ((h & 0x1000) == 0) {
    op.kind = kOperandMemory;
    op.reg = (h >> 9) & 7;
    reader_.skipBits(7);
    op.base = reader_.readNumber();
  } else {
    op.kind = kOperandMemory;
    reader_.skipBits(4);
    op.base = reader_.readNumber();
  }
}

// Bytecode beyond the first 32 KB is not loaded; parsing ends there.
void FilterMachine::prepare(const uint8_t* code, uint32_t size, FilterProgram& program) {
  reader_.load(code, size);
  const uint32_t end = reader_.loadedSize();
  uint8_t check = 0;
  for (uint32_t i = 1; i < size; i++) check ^= code[i];
  reader_.skipBits(8);
  program.instructionCount = 0;
  if (size > 0 && code[0] == check) {
    uint32_t kind = standardFilterKind(code, size);
    if (kind != kFilterNone) {
      Instruction standard;
      standard.opcode = kOpStandard;
      standard.op1.value = kind;
      program.appendInstruction(standard);
    } else {
      parseBody(program, end);
    }
  }
  program.appendInstruction(retInstruction());
}

void FilterMachine::parseBody(FilterProgram& program, uint32_t end) {
  if (reader_.readBits(1)) {
    uint32_t count = reader_.readNumber() + 1;
    for (uint32_t i = 0; i != count && reader_.bytePos() < end; i++) program.staticData.push(uint8_t(reader_.readBits(8)));
  }
  while (reader_.bytePos() < end) {
    Instruction in;
    uint32_t h = reader_.peek16();
    if ((h & 0x8000) == 0) {
      in.opcode = uint8_t(h >> 12);
      reader_.skipBits(4);
    } else {
      in.opcode = uint8_t((h >> 10) - 24);
      reader_.skipBits(6);
    }
    const OpcodeInfo& info = kOpcodes[in.opcode];
    in.byteMode = info.byteMode && reader_.readBits(1) != 0;
    if (info.operands >= 1) decodeOperand(in.op1, in.byteMode);
    if (info.operands == 2) decodeOperand(in.op2, in.byteMode);
    if (info.jump && in.op1.kind == kOperandImmediate)
      in.op1.value = jumpTarget(in.op1.value, uint32_t(program.instructionCount));
    program.appendInstruction(in);
  }
}

FilterMachine::Location FilterMachine::locate(Operand& op) {
  Location at = {nullptr, nullptr};
  if (op.kind == kOperandMemory) {
    uint32_t address = (op.reg == Operand::kOwnSlot ? op.value : r_[op.reg]) + op.base;
    at.mem = memory_ + (address & kVmMemoryMask);
  } else if (op.kind == kOperandRegister) {
    at.reg = &r_[op.reg & 7];
  } else {
    at.reg = &op.value;
  }
  return at;
}

uint32_t FilterMachine::load(const Location& at, bool byteMode) {
  if (at.reg) return byteMode ? (*at.reg & 0xFF) : *at.reg;
  return byteMode ? at.mem[0] : loadLe32(at.mem);
}

// In byte mode only the lowest byte changes; a register keeps its upper 24 bits.
void FilterMachine::store(const Location& at, bool byteMode, uint32_t v) {
  if (at.reg) *at.reg = byteMode ? (*at.reg & ~0xFFu) | (v & 0xFF) : v;
  else if (byteMode) at.mem[0] = uint8_t(v);
  else storeLe32(at.mem, v);
}

void FilterMachine::execute(FilterProgram& program) {
  ensureMemory();
  for (int i = 0; i < 7; i++) r_[i] = program.initRegisters[i];
  uint32_t global = uint32_t(program.globalData.size() < kVmGlobalSize ? program.globalData.size() : kVmGlobalSize);
  if (global) memcpy(memory_ + kVmGlobalAddress, program.globalData.data(), global);
  uint32_t room = kVmGlobalSize - global;
  uint32_t stat = uint32_t(program.staticData.size() < room ? program.staticData.size() : room);
  if (stat) memcpy(memory_ + kVmGlobalAddress + global, program.staticData.data(), stat);
  r_[7] = kStackTop;
  flags_ = 0;

  Instruction* code = program.code();
  // Only the x86 filters take their block straight from the input, and only when their
  // size register names exactly that block (anything else must see the copy).
  if (input_ != nullptr) {
    const bool x86 = code != nullptr && program.instructionCount > 0 && code[0].opcode == kOpStandard &&
                     (code[0].op1.value == kFilterX86Calls || code[0].op1.value == kFilterX86CallsJumps);
    if (!x86 || r_[4] != inputSize_) flushInput();
  }
  if (code != nullptr && program.instructionCount > 0) {
    // The shared allowance may leave less than one run's budget.
    const int32_t start = allowance_ < kInstructionBudget
                              ? int32_t(allowance_ > 0 ? allowance_ : 0) : kInstructionBudget;
    int32_t budget = start;
    const bool finished = start > 0 && run(code, program.instructionCount, budget);
    const int32_t spent = start - (budget > 0 ? budget : 0);
    allowance_ -= spent;
    instructionsRun_ += uint32_t(spent);
    // A program that ran out of its own budget is disabled for good; one cut short by the
    // allowance is not to blame for it.
    if (!finished && start == kInstructionBudget) code[0] = retInstruction();
  }
  flushInput();  // a run that never reached its filter leaves the block as it came

  uint32_t size = loadLe32(memory_ + kVmOutputSizeField) & kVmMemoryMask;
  uint32_t pos = loadLe32(memory_ + kVmOutputPosField) & kVmMemoryMask;
  if (pos + size >= kVmMemorySize) pos = size = 0;
  program.outputData = memory_ + pos;
  program.outputSize = size;
}

// Returns false when `budget` runs out (it is left with what remains). Only transfers of
// control check the budget: straight-line code always reaches the closing `ret`, so every
// loop passes a check.
bool FilterMachine::run(Instruction* code, int32_t count, int32_t& budget) {
  uint32_t ip = 0;
  for (;;) {
    Instruction& in = code[ip];
    const bool bm = in.byteMode;
    const Location a = locate(in.op1);
    const Location b = locate(in.op2);
    uint32_t target = 0;
    bool transfer = false;
    switch (in.opcode) {
      case kOpMov:
        store(a, bm, load(b, bm));
        break;
      case kOpCmp:
      case kOpSub: {
        uint32_t x = load(a, bm), r = x - load(b, bm);
        flags_ = r == 0 ? kZF : (r > x ? kCF : 0) | (r & kSF);
        if (in.opcode == kOpSub) store(a, bm, r);
        break;
      }
      case kOpAdd: {
        uint32_t x = load(a, bm), r = x + load(b, bm);
        flags_ = r == 0 ? kZF : (r < x ? kCF : 0) | (r & kSF);
        store(a, bm, r);
        break;
      }
      case kOpInc:
      case kOpDec: {
        uint32_t r = load(a, bm) + (in.opcode == kOpInc ? 1 : 0xFFFFFFFFu);
        store(a, bm, r);
        flags_ = resultFlags(r);
        break;
      }
      case kOpXor:
      case kOpAnd:
      case kOpOr:
      case kOpTest: {
        uint32_t x = load(a, bm), y = load(b, bm);
        uint32_t r = in.opcode == kOpXor ? x ^ y : in.opcode == kOpOr ? x | y : x & y;
        flags_ = resultFlags(r);
        if (in.opcode != kOpTest) store(a, bm, r);
        break;
      }
      case kOpJmp: transfer = true; break;
      case kOpJz: transfer = (flags_ & kZF) != 0; break;
      case kOpJnz: transfer = (flags_ & kZF) == 0; break;
      case kOpJs: transfer = (flags_ & kSF) != 0; break;
      case kOpJns: transfer = (flags_ & kSF) == 0; break;
      case kOpJb: transfer = (flags_ & kCF) != 0; break;
      case kOpJbe: transfer = (flags_ & (kCF | kZF)) != 0; break;
      case kOpJa: transfer = (flags_ & (kCF | kZF)) == 0; break;
      case kOpJae: transfer = (flags_ & kCF) == 0; break;
      case kOpPush:
        r_[7] -= 4;
        write32(r_[7], load(a, false));
        break;
      case kOpPop:
        store(a, false, read32(r_[7]));
        r_[7] += 4;
        break;
      case kOpCall:
        r_[7] -= 4;
        write32(r_[7], ip + 1);
        transfer = true;
        break;
      case kOpRet:
        if (r_[7] >= kStackTop) return true;
        target = read32(r_[7]);
        r_[7] += 4;
        transfer = true;
        break;
      case kOpNot:
        store(a, bm, ~load(a, bm));
        break;
      case kOpShl:
      case kOpShr:
      case kOpSar: {
        uint32_t x = load(a, bm), n = load(b, bm);
        uint32_t r, carry;
        if (in.opcode == kOpShl) {
          r = x << (n & 31);
          carry = (x << ((n - 1) & 31)) >> 31;
        } else {
          r = in.opcode == kOpShr ? x >> (n & 31) : uint32_t(int32_t(x) >> (n & 31));
          carry = (x >> ((n - 1) & 31)) & 1;
        }
        store(a, bm, r);
        flags_ = carry | resultFlags(r);
        break;
      }
      case kOpNeg: {
        uint32_t r = 0 - load(a, bm);
        store(a, bm, r);
        flags_ = r == 0 ? kZF : kCF | (r & kSF);
        break;
      }
      case kOpPusha:
        for (uint32_t i = 0; i < 8; i++) write32(r_[7] - 4 * (i + 1), r_[i]);
        r_[7] -= 32;
        break;
      case kOpPopa: {
        const uint32_t sp = r_[7];
        for (uint32_t i = 0; i < 8; i++) r_[7 - i] = read32(sp + 4 * i);
        break;
      }
      case kOpPushf:
        r_[7] -= 4;
        write32(r_[7], flags_);
        break;
      case kOpPopf:
        flags_ = read32(r_[7]);
        r_[7] += 4;
        break;
      case kOpMovzx:
        store(a, false, load(b, true));
        break;
      case kOpMovsx:
        store(a, false, uint32_t(int32_t(int8_t(uint8_t(load(b, true))))));
        break;
      case kOpXchg: {
        uint32_t x = load(a, bm);
        store(a, bm, load(b, bm));
        store(b, bm, x);
        break;
      }
      case kOpMul:
        store(a, bm, load(a, bm) * load(b, bm));
        break;
      case kOpDiv: {
        uint32_t d = load(b, bm);
        if (d != 0) store(a, bm, load(a, bm) / d);
        break;
      }
      case kOpAdc:
      case kOpSbb: {
        const uint32_t c = flags_ & kCF;
        uint32_t x = load(a, bm), y = load(b, bm);
        uint32_t r;
        bool carry;
        if (in.opcode == kOpAdc) {
          r = x + y + c;
          carry = r < x || (r == x && c);
        } else {
          r = x - y - c;
          carry = r > x || (r == x && c);
        }
        flags_ = r == 0 ? kZF : (carry ? kCF : 0) | (r & kSF);
        store(a, bm, r);
        break;
      }
      case kOpStandard: {
        // execute left an input only for an x86 filter over exactly that block.
        const uint8_t* source = input_;
        input_ = nullptr;
        runStandardFilter(in.op1.value, memory_, r_, source);
        break;
      }
      default:  // no operation
        break;
    }
    if (transfer) {
      if (in.opcode != kOpRet) target = load(a, false);
      if (target >= uint32_t(count)) return true;
      if (--budget <= 0) return false;
      ip = target;
    } else {
      budget--;
      if (++ip >= uint32_t(count)) return true;
    }
  }
}
