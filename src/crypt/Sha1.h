// SHA-1 for the password-based key derivation. The digests are the standard ones; what
// is particular is keepInput: when it is off, a whole block that is transformed where it
// lies in the caller's memory is left holding the last sixteen words of its message
// schedule (W[64..79], native 32-bit values). Key derivation for the older encryption
// version hashes the same buffer over and over and depends on this change.
//
// Contract: data passed with keepInput off may be rewritten; with keepInput on it is only
// read. Transforms with keepInput on share one process-wide work block, so they must not
// run on two threads at once (the module has one thread).
#pragma once

#include "base/Types.h"

struct Sha1Context {
  uint32_t state[5];
  uint32_t countLow;   // bitCount: message bits fed so far, low word
  uint32_t countHigh;  //           and high word
  uint8_t buffer[64];  // bytes of the block not yet complete
};

void Sha1Init(Sha1Context& context);
// Feeds bytes. With keepInput off, whole blocks beyond the context's buffer are
// transformed in place and change (see above).
void Sha1Update(Sha1Context& context, uint8_t* data, size_t length, bool keepInput);
// Input that must not change.
inline void Sha1Update(Sha1Context& context, const uint8_t* data, size_t length) {
  Sha1Update(context, const_cast<uint8_t*>(data), length, true);
}
// Pads, delivers the five state words and wipes the context.
void Sha1Final(Sha1Context& context, uint32_t digest[5], bool keepInput);
// One compression step over block (see keepInput above).
void Sha1Transform(uint32_t state[5], uint8_t block[64], bool keepInput);
// Compression steps over whole blocks that are only read: for callers that assemble the
// message themselves and keep the length count.
void Sha1CompressBlocks(uint32_t state[5], const uint8_t* data, size_t blocks);

// The digest words as the 20 bytes of the usual hexadecimal form (big-endian words).
void Sha1DigestBytes(const uint32_t digest[5], uint8_t bytes[20]);

// Whether the processor's SHA instructions do the compression. Tests and benchmarks may
// switch them off to exercise the portable code; switching on needs the instructions.
bool Sha1Accelerated();
void Sha1AllowAcceleration(bool allow);
