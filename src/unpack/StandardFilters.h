// The seven standard filters, run as native code in place of their recognised bytecode.
// They work on the filter machine's memory exactly as the interpreted programs would:
// the block at address 0, parameters in the registers, the result located through the
// output size and position fields of the global header.
#pragma once

#include "base/Types.h"

enum StandardFilterKind {
  kFilterNone = 0,
  kFilterX86Calls = 1,
  kFilterX86CallsJumps = 2,
  kFilterIa64 = 3,
  kFilterRgb = 4,
  kFilterAudio = 5,
  kFilterDelta = 6,
  kFilterCapitals = 7,
};

// Machine memory layout shared with the filter machine.
constexpr uint32_t kVmMemorySize = 0x40000;
constexpr uint32_t kVmMemoryMask = kVmMemorySize - 1;
constexpr uint32_t kVmGlobalAddress = 0x3C000;
constexpr uint32_t kVmGlobalSize = 0x2000;
constexpr uint32_t kVmOutputSizeField = kVmGlobalAddress + 0x1C;
constexpr uint32_t kVmOutputPosField = kVmGlobalAddress + 0x20;

inline uint32_t loadLe32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

inline void storeLe32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v >> 16);
  p[3] = uint8_t(v >> 24);
}

// Runs filter `kind` (1 to 7; anything else does nothing) over `memory`, which holds
// kVmMemorySize + 4 bytes. Parameters a well-formed stream never produces (block sizes
// over a filter's limit, zero or huge channel counts, odd RGB geometry) leave every
// access inside the memory and every loop bounded by the block size.
// With a `source`, an x86 filter (kinds 1 and 2) takes its block from there instead of
// from memory and writes it to memory transformed, as if it had been copied to address 0
// first; the caller guarantees the kind and that the block is registers[4] bytes, below
// the filter's limit.
void runStandardFilter(uint32_t kind, uint8_t* memory, const uint32_t* registers,
                       const uint8_t* source = nullptr);
