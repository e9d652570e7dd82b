// SHA-1 compression with the processor's SHA instructions (x86), used by Sha1.cpp when
// present. Reads the blocks only; the in-place effect of keepInput is Sha1.cpp's.
#pragma once

#include "base/Types.h"

// True when the instructions exist on this processor (always false elsewhere).
bool Sha1AcceleratedAvailable();
// Compresses whole 64-byte blocks into state. Call only when available.
void Sha1CompressAccelerated(uint32_t state[5], const uint8_t* data, size_t blocks);
