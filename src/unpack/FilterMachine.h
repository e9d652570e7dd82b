// FilterMachine: the small 32-bit register machine that runs filter programs carried by the
// compressed stream. `prepare` turns bytecode into instructions (or recognises one of the
// standard programs, which then run natively); `execute` runs a program over the block
// placed in the machine's 256 KB memory and reports where the filtered output lies.
//
// Bytecode and everything derived from it is untrusted. Every memory address is masked
// into the memory, which carries 4 spare bytes so a 32-bit access at the last address stays
// inside; jump targets outside the program end it; an instruction budget ends any loop.
// Besides the budget of one run, a caller may set an allowance shared by many runs (the
// decoder gives one per file and one per archive), so that many cheap definitions cannot
// add up to minutes of work.
#pragma once

#include "base/ByteArray.h"
#include "base/Types.h"
#include "unpack/CodeBitReader.h"
#include "unpack/StandardFilters.h"

enum VmOpcode : uint8_t {
  kOpMov, kOpCmp, kOpAdd, kOpSub, kOpJz, kOpJnz, kOpInc, kOpDec,
  kOpJmp, kOpXor, kOpAnd, kOpOr, kOpTest, kOpJs, kOpJns, kOpJb,
  kOpJbe, kOpJa, kOpJae, kOpPush, kOpPop, kOpCall, kOpRet, kOpNot,
  kOpShl, kOpShr, kOpSar, kOpNeg, kOpPusha, kOpPopa, kOpPushf, kOpPopf,
  kOpMovzx, kOpMovsx, kOpXchg, kOpMul, kOpDiv, kOpAdc, kOpSbb, kOpNop,
  kOpStandard,
  kVmOpcodeCount
};

enum OperandKind : uint8_t { kOperandRegister, kOperandImmediate, kOperandMemory, kOperandNone };

// `reg` names the location an operand reads and writes (register operands) or the register
// that holds a memory operand's address; kOwnSlot means the operand's own `value`, which a
// destination immediate overwrites (the change persists in the shared instruction).
struct Operand {
  static constexpr uint8_t kOwnSlot = 8;
  uint8_t kind = kOperandNone;
  uint8_t reg = kOwnSlot;
  uint32_t value = 0;
  uint32_t base = 0;
};

struct Instruction {
  uint8_t opcode = kOpRet;
  bool byteMode = false;
  Operand op1;
  Operand op2;
};

// A prepared program. A definition owns its instructions; a pending filter shares its
// definition's, so a run that disables the program disables the definition.
struct FilterProgram {
  FilterProgram() = default;
  ~FilterProgram();
  FilterProgram(const FilterProgram&) = delete;
  FilterProgram& operator=(const FilterProgram&) = delete;

  void appendInstruction(const Instruction& instruction);
  void releaseInstructions();
  Instruction* code() { return sharedInstructions ? sharedInstructions : instructions; }

  Instruction* instructions = nullptr;
  int32_t capacity = 0;
  Instruction* sharedInstructions = nullptr;
  int32_t instructionCount = 0;
  ByteArray globalData;
  ByteArray staticData;
  uint32_t initRegisters[7] = {0, 0, 0, 0, 0, 0, 0};
  const uint8_t* outputData = nullptr;
  uint32_t outputSize = 0;
};

class FilterMachine {
 public:
  static constexpr int32_t kInstructionBudget = 25000000;

  FilterMachine() = default;
  ~FilterMachine();
  FilterMachine(const FilterMachine&) = delete;
  FilterMachine& operator=(const FilterMachine&) = delete;

  // Allocates the memory on first use (cleared, so no run sees uninitialised bytes).
  void ensureMemory();
  bool hasMemory() const { return memory_ != nullptr; }
  uint8_t* memory() { return memory_; }

  void prepare(const uint8_t* code, uint32_t size, FilterProgram& program);
  void execute(FilterProgram& program);

  // Instructions that later runs may still spend in total; a run that meets the end of
  // the allowance stops there and leaves allowanceSpent() true.
  void setAllowance(int64_t instructions) { allowance_ = instructions; }
  int64_t allowance() const { return allowance_; }
  bool allowanceSpent() const { return allowance_ <= 0; }
  // Instructions run by this machine so far (work counted for the bounds' tests).
  uint64_t instructionsRun() const { return instructionsRun_; }
  // Copies up to the end of memory; `data` may overlap the memory (an earlier output).
  void setMemory(uint32_t address, const uint8_t* data, uint32_t size);
  // The same as setMemory(0, data, size) for the block of the next execute, with the copy
  // left to that run: a standard x86 filter over exactly this block transforms the bytes
  // on their way in, one pass instead of a copy and a pass over the copy; any other
  // program gets them copied before it starts. `data` must stay unchanged until execute
  // (or setMemory, or flushInput) has taken it.
  void setInput(const uint8_t* data, uint32_t size);
  // Copies a block given to setInput that no run has taken.
  void flushInput();

  static uint32_t standardFilterKind(const uint8_t* code, uint32_t size);

  // State left by the last run, for inspection.
  const uint32_t* registers() const { return r_; }
  uint32_t flags() const { return flags_; }

 private:
  struct Location {
    uint32_t* reg;
    uint8_t* mem;
  };

  void parseBody(FilterProgram& program, uint32_t end);
  void decodeOperand(Operand& op, bool byteMode);
  Location locate(Operand& op);
  static uint32_t load(const Location& at, bool byteMode);
  static void store(const Location& at, bool byteMode, uint32_t v);
  bool run(Instruction* code, int32_t count, int32_t& budget);
  uint32_t read32(uint32_t address) const { return loadLe32(memory_ + (address & kVmMemoryMask)); }
  void write32(uint32_t address, uint32_t v) { storeLe32(memory_ + (address & kVmMemoryMask), v); }

  uint8_t* memory_ = nullptr;
  const uint8_t* input_ = nullptr;  // setInput's block, not yet in memory
  uint32_t inputSize_ = 0;
  uint32_t r_[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  uint32_t flags_ = 0;
  int64_t allowance_ = INT64_MAX;
  uint64_t instructionsRun_ = 0;
  CodeBitReader reader_;
};
