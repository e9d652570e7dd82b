// Runs bytecode in a FilterMachine the way a pending filter runs: a definition holds the
// prepared instructions, a pending program shares them with its own registers and global
// header, and the block is placed at address 0.
#pragma once

#include <cstring>
#include <memory>
#include <vector>

#include "unpack/FilterMachine.h"

namespace filtertest {

class VmHarness {
 public:
  VmHarness() : machine_(new FilterMachine) { machine_->ensureMemory(); }

  void prepare(const std::vector<uint8_t>& code) {
    definition_.reset(new FilterProgram);
    machine_->prepare(code.data(), uint32_t(code.size()), *definition_);
  }

  // Runs the prepared definition over `block` with r0-r6 from `regs` (r4 defaults to the
  // block size when left 0) and returns the output range as bytes. asInput hands the block
  // over with setInput (as the decoder does) instead of copying it first.
  std::vector<uint8_t> run(const std::vector<uint8_t>& block, std::vector<uint32_t> regs = {},
                           bool asInput = false) {
    regs.resize(7, 0);
    if (regs[4] == 0) regs[4] = uint32_t(block.size());
    regs[3] = regs[3] ? regs[3] : kVmGlobalAddress;
    FilterProgram pending;
    pending.sharedInstructions = definition_->code();
    pending.instructionCount = definition_->instructionCount;
    pending.staticData.append(definition_->staticData.data(), definition_->staticData.size());
    for (int i = 0; i < 7; i++) pending.initRegisters[i] = regs[i];
    pending.globalData.resize(0x40);
    uint8_t* g = pending.globalData.data();
    for (int i = 0; i < 7; i++) storeLe32(g + 4 * i, regs[i]);
    storeLe32(g + 0x1C, uint32_t(block.size()));
    storeLe32(g + 0x24, regs[6]);
    if (asInput) {
      machine_->setInput(block.data(), uint32_t(block.size()));
    } else {
      machine_->setMemory(0, block.data(), uint32_t(block.size()));
    }
    machine_->execute(pending);
    outputAddress_ = uint32_t(pending.outputData - machine_->memory());
    return std::vector<uint8_t>(pending.outputData, pending.outputData + pending.outputSize);
  }

  FilterMachine& machine() { return *machine_; }
  FilterProgram& definition() { return *definition_; }
  uint32_t reg(int i) const { return machine_->registers()[i]; }
  uint32_t flags() const { return machine_->flags(); }
  uint32_t outputAddress() const { return outputAddress_; }
  uint32_t mem32(uint32_t address) const { return loadLe32(machine_->memory() + address); }

 private:
  std::unique_ptr<FilterMachine> machine_;
  std::unique_ptr<FilterProgram> definition_{new FilterProgram};
  uint32_t outputAddress_ = 0;
};

}  // namespace filtertest
