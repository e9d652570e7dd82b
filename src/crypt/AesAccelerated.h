// AES-128 CBC decryption with the processor's AES instructions.
#pragma once

#include "base/Types.h"

// True when this processor has the AES instructions (and SSE2, which carries them).
bool AesAcceleratedAvailable();

// The same contract as the table path's AesDecryptCbc: roundKeys are the 44 words of the
// equivalent inverse cipher's schedule (little-endian columns, in the order applied).
void AesDecryptCbcAccelerated(const uint32_t roundKeys[44], uint8_t chain[16], uint8_t* data, size_t blocks);
