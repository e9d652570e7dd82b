// FilterTransforms: the writer's forward transforms, each the exact inverse of one of the
// module's standard filters on a block (so the decoder's filter restores the block).
#pragma once

#include <stdint.h>

#include "Bytes.h"

namespace vokpack {

// Relative targets after E8 (and E9 with `jumps`) made absolute; fileOffset is the
// block's position in the file. False (block unchanged) if some target cannot be coded
// at this position, which only happens beyond 2 GB into a file.
bool x86Forward(uint8_t* block, size_t size, uint32_t fileOffset, bool jumps);
void ia64Forward(uint8_t* block, size_t size, uint32_t fileOffset);
// Each byte minus the previous byte of its channel (channels >= 1).
Bytes deltaForward(const uint8_t* block, size_t size, uint32_t channels);
// Rows of `width` bytes of 3-byte pixels (width a multiple of 3, at least 3); green is
// taken from red and blue at positions greenPos, greenPos + 3, ...
Bytes rgbForward(const uint8_t* block, size_t size, uint32_t width, uint32_t greenPos);
Bytes audioForward(const uint8_t* block, size_t size, uint32_t channels);
// Capital letters (and byte 2) escaped with byte 2; the result may be longer.
Bytes capitalsForward(const uint8_t* block, size_t size);

// A heuristic for x86 machine code: ELF or PE headers, or many E8 calls whose targets
// land inside the data.
bool looksLikeX86(const uint8_t* data, size_t size);

}  // namespace vokpack
