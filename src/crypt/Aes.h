// AES-128 (FIPS-197) decryption in CBC mode with the equivalent inverse cipher: with the
// processor's AES instructions where it has them (AesAccelerated.cpp), otherwise
// table-driven. The tables are computed at start, by code, from the field arithmetic;
// the forward S-box is exported for the archive writer's encryptor.
#pragma once

#include "base/Types.h"

constexpr int kAesBlock = 16;
constexpr int kAesRounds = 10;

// Builds the process-wide tables; cheap to call again (done when the S-box is still empty).
void AesBuildTables();
const uint8_t* AesSbox();
const uint8_t* AesInverseSbox();

// Decryption key schedule for the equivalent inverse cipher: eleven round keys in the
// order they are applied, the middle nine passed through InvMixColumns.
struct AesDecryptKey {
  uint32_t words[4 * (kAesRounds + 1)];
};

// The FIPS-197 key expansion (44 words, little-endian packing of each 4-byte column).
void AesExpandKey(const uint8_t key[16], uint32_t words[44]);
void AesPrepareDecryptKey(const uint8_t key[16], AesDecryptKey& out);

// CBC decryption of whole blocks in place: plain = D(block) XOR chain; chain = block.
void AesDecryptCbc(const AesDecryptKey& key, uint8_t chain[16], uint8_t* data, size_t blocks);

// Whether the processor's AES instructions do the decryption. Tests and benchmarks may
// switch them off to exercise the table path; switching on needs the instructions.
bool AesAccelerated();
void AesAllowAcceleration(bool allow);
