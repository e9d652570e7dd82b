// StandardBytecode: bytecode that the module recognises as one of its standard filters and
// runs natively. Recognition looks only at the length, the CRC-32 and the check byte, so
// the writer makes bytes of its own with exactly those properties: a marker text, and five
// bytes solved for so that the check byte and the CRC come out right (CRC-32 is affine over
// GF(2), so the 40 conditions are a linear system in 40 free bits).
#pragma once

#include <stdint.h>

#include "Bytes.h"

namespace vokpack {

enum class StandardFilter : uint8_t { X86Calls = 1, X86CallsJumps, Ia64, Rgb, Audio, Delta, Capitals };

struct StandardProgramId {
  uint32_t length;
  uint32_t crc;
};

StandardProgramId standardProgramId(StandardFilter kind);

// Bytecode of the recognised length whose CRC-32 and check byte match.
Bytes standardBytecode(StandardFilter kind);

// Solves for bytes[free .. free + 3] and bytes[0] so that CRC-32(bytes) = crc and
// bytes[0] = XOR of the others. False if that choice of positions gives no solution.
bool forgeCrcAndCheck(Bytes& bytes, size_t free, uint32_t crc);

}  // namespace vokpack
