// Filter definitions and their pending applications: addFilter parses a definition's body
// (shared by the LZ and PPM paths) into a definition and a pending record; runDueFilter
// runs a complete block, and any chain of filters on the same block, through the machine.
//
// A definition's body is untrusted: its fields are read through a bounded reader (bits
// past the body read as 0), filter numbers may only select an existing definition or the
// next new one, and code and data sizes are capped. A definition that fails after its
// pending record was queued takes that record with it, so the block is written as it
// stands and no output range is ever taken from a program that did not run.
#include "unpack/LzDecoder.h"

namespace {

constexpr uint32_t kMaxFilterCode = 0x10000;
constexpr uint32_t kMaxGlobalData = 0x10000;
constexpr uint32_t kFixedGlobalSize = 0x40;
constexpr uint32_t kMaxSharedStatic = 0x2000;

enum FilterHeaderBits : uint32_t {
  kHasGlobalData = 0x08,
  kHasRegisterMask = 0x10,
  kHasBlockLength = 0x20,
  kStartPlus258 = 0x40,
  kHasFilterNumber = 0x80,
};

// What a record holds: the record, its own instructions and its data.
size_t footprint(const FilterRecord& record) {
  const FilterProgram& p = record.program;
  return sizeof(FilterRecord) + size_t(p.capacity) * sizeof(Instruction) + p.globalData.size() +
         p.staticData.size();
}

}  // namespace

// Appends in amortised constant time: slots emptied by runs are reclaimed only when the
// list is full and at most half of it is occupied, by moving the occupied slots to the
// front in order.
void LzDecoder::queuePending(FilterRecord* record) {
  if (pendingFilters.size() == pendingFilters.capacity() && pendingCount * 2 <= pendingFilters.size()) {
    size_t used = 0;
    for (size_t i = 0; i < pendingFilters.size(); i++)
      if (pendingFilters[i] != nullptr) pendingFilters[used++] = pendingFilters[i];
    pendingFilters.truncate(used);
  }
  pendingFilters.push(record);
  pendingCount++;
}

void LzDecoder::releasePending(size_t index) {
  releaseRecord(pendingFilters[index]);
  pendingFilters[index] = nullptr;
  pendingCount--;
}

void LzDecoder::releaseRecord(FilterRecord* record) {
  if (record == nullptr) return;
  filterMemory -= footprint(*record);
  deleteFilterRecord(record);
}

// Counts a record, once its parts are final, against the memory cap; false when it does
// not fit (it stays counted until released).
bool LzDecoder::chargeRecord(const FilterRecord& record) {
  filterMemory += footprint(record);
  return filterMemory <= kMaxFilterMemory;
}

bool LzDecoder::addFilter(uint32_t header, const uint8_t* bytes, uint32_t length) {
  filterMachine.ensureMemory();
  CodeBitReader& in = definitionReader;
  in.load(bytes, length);

  uint32_t n = lastFilterIndex;
  if (header & kHasFilterNumber) {
    uint32_t v = in.readNumber();
    if (v == 0) resetFilters();
    n = v == 0 ? 0 : v - 1;
  }
  if (n > filterTable.size() || n > lastLengths.size()) return false;
  if (pendingCount >= kMaxPendingFilters) return false;
  lastFilterIndex = n;
  const bool isNew = n == filterTable.size();
  FilterRecord* definition;
  if (isNew) {
    definition = newFilterRecord();
    filterTable.push(definition);
    if (lastLengths.size() == n) lastLengths.push(0);
  } else {
    definition = filterTable[n];
    definition->execCount++;
  }

  FilterRecord* pending = newFilterRecord();
  queuePending(pending);
  const size_t slot = pendingFilters.size() - 1;
  const bool parsed = parseApplication(header, n, isNew, *definition, *pending);
  // A new definition is counted once, with whatever code it was given. Both records are
  // charged even when the first does not fit.
  const bool definitionFits = !isNew || chargeRecord(*definition);
  const bool pendingFits = chargeRecord(*pending);
  const bool fits = definitionFits && pendingFits;
  if (!parsed || !fits) {
    releasePending(slot);
    // A new definition that does not fit is dropped again (it is the table's last).
    if (isNew && !fits) {
      filterTable.truncate(n);
      releaseRecord(definition);
    }
    return false;
  }
  return true;
}

// Steps after the pending record is queued: block, registers, new code, global data.
bool LzDecoder::parseApplication(uint32_t header, uint32_t n, bool isNew, FilterRecord& definition,
                                 FilterRecord& pending) {
  CodeBitReader& in = definitionReader;
  pending.execCount = definition.execCount;

  uint32_t start = in.readNumber();
  if (header & kStartPlus258) start += 258;
  pending.blockStart = (start + writePos) & kWindowMask;
  pending.blockLength = (header & kHasBlockLength) ? in.readNumber() : lastLengths[n];
  lastLengths[n] = pending.blockLength;
  pending.deferToNextWindow = flushedPos != writePos && start >= ((flushedPos - writePos) & kWindowMask);

  uint32_t* regs = pending.program.initRegisters;
  for (int i = 0; i < 7; i++) regs[i] = 0;
  regs[3] = kVmGlobalAddress;
  regs[4] = pending.blockLength;
  regs[5] = pending.execCount;
  if (header & kHasRegisterMask) {
    uint32_t mask = in.readBits(7);
    for (int i = 0; i < 7; i++)
      if (mask & (1u << i)) regs[i] = in.readNumber();
  }

  if (isNew) {
    uint32_t codeSize = in.readNumber();
    // Code and data must lie inside the body: bytes made up past its end would cost
    // parsing and memory that the archive never paid for.
    if (codeSize == 0 || codeSize >= kMaxFilterCode || uint64_t(codeSize) * 8 > in.bitsLeft())
      return false;
    ByteArray code;
    code.resize(codeSize);
    for (uint32_t i = 0; i < codeSize; i++) code.data()[i] = uint8_t(in.readBits(8));
    filterMachine.prepare(code.data(), codeSize, definition.program);
  }

  FilterProgram& program = pending.program;
  program.sharedInstructions = definition.program.instructions;
  program.instructionCount = definition.program.instructionCount;
  const size_t staticSize = definition.program.staticData.size();
  if (staticSize > 0 && staticSize < kMaxSharedStatic)
    program.staticData.append(definition.program.staticData.data(), staticSize);

  program.globalData.resize(kFixedGlobalSize);
  uint8_t* global = program.globalData.data();
  for (int i = 0; i < 7; i++) storeLe32(global + 4 * i, regs[i]);
  storeLe32(global + 0x1C, pending.blockLength);
  storeLe32(global + 0x2C, pending.execCount);

  if (header & kHasGlobalData) {
    uint32_t dataSize = in.readNumber();
    if (dataSize >= kMaxGlobalData || uint64_t(dataSize) * 8 > in.bitsLeft()) return false;
    program.globalData.resize(kFixedGlobalSize + dataSize);
    uint8_t* data = program.globalData.data() + kFixedGlobalSize;
    for (uint32_t i = 0; i < dataSize; i++) data[i] = uint8_t(in.readBits(8));
  }
  return true;
}

void LzDecoder::runFilter(FilterRecord& record) {
  FilterProgram& program = record.program;
  program.outputData = nullptr;
  program.outputSize = 0;
  if (program.globalData.empty()) {
    filterMachine.flushInput();
    return;
  }
  program.initRegisters[6] = uint32_t(writtenSize);
  storeLe32(program.globalData.data() + 0x24, uint32_t(writtenSize));
  storeLe32(program.globalData.data() + 0x28, uint32_t(uint64_t(writtenSize) >> 32));
  const int64_t allowance =
      fileFilterAllowance < archiveFilterAllowance ? fileFilterAllowance : archiveFilterAllowance;
  filterMachine.setAllowance(allowance);
  filterMachine.execute(program);
  const int64_t spent = allowance - filterMachine.allowance();
  fileFilterAllowance -= spent;
  archiveFilterAllowance -= spent;
  // The file fails once its allowance (or the archive's) is gone; its later filters cost
  // nothing more.
  if (filterMachine.allowanceSpent()) filterAllowanceSpent = true;
}

void LzDecoder::runDueFilter(size_t index, uint32_t blockEnd) {
  FilterRecord* record = pendingFilters[index];
  const uint32_t start = record->blockStart;
  // The block goes to machine address 0, assembled from two parts if it wraps. One piece
  // is handed over as the run's input: an x86 filter converts it on its way in.
  if (start < blockEnd || blockEnd == 0) {
    filterMachine.setInput(window + start, record->blockLength);
  } else {
    filterMachine.setMemory(0, window + start, kWindowSize - start);
    filterMachine.setMemory(kWindowSize - start, window, blockEnd);
  }
  runFilter(*record);
  const uint8_t* output = record->program.outputData;
  uint32_t outputSize = record->program.outputSize;
  releasePending(index);

  // Filters defined on the same block, each taking the previous output, form a chain
  // (emptied slots between them do not count).
  for (size_t next = index + 1; next < pendingFilters.size(); next++) {
    FilterRecord* link = pendingFilters[next];
    if (link == nullptr) continue;
    if (link->blockStart != start || link->blockLength != outputSize || link->deferToNextWindow)
      break;
    filterMachine.setMemory(0, output, outputSize);
    runFilter(*link);
    output = link->program.outputData;
    outputSize = link->program.outputSize;
    releasePending(next);
  }
  // Like plain output, filtered output stops at the file's declared size.
  emitBytes(output, outputSize);
}
