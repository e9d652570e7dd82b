// SHA-1: buffering, padding and the portable compression step. The compression either
// runs here or, when the processor has SHA instructions, in Sha1Accelerated.cpp; both
// give the same digests, and both leave a block in the caller's memory rewritten with
// its message schedule when keepInput is off.
//
// The portable step keeps the schedule in a ring of sixteen words: word t mod 16 holds
// W[t], so after round 79 the ring is W[64..79]. Writing the ring back over the block is
// exactly the in-place effect that the derivation of the older encryption version
// relies on. With keepInput on, the ring is never written back and the caller's bytes
// stay as they were.
#include "crypt/Sha1.h"

#include <string.h>

#include "crypt/Sha1Accelerated.h"

namespace {

bool useAccelerated = Sha1AcceleratedAvailable();

inline uint32_t rol(uint32_t v, int n) { return (v << n) | (v >> (32 - n)); }

inline uint32_t loadBigEndian(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

inline void storeNative(uint8_t* p, uint32_t v) { memcpy(p, &v, 4); }

}  // namespace

// The schedule step: W[t] = rol1(W[t-3] ^ W[t-8] ^ W[t-14] ^ W[t-16]), in the ring.
#define SCHEDULE(t) (W[(t) & 15] = rol(W[((t) + 13) & 15] ^ W[((t) + 8) & 15] ^ W[((t) + 2) & 15] ^ W[(t) & 15], 1))
#define ROUND_CHOOSE(a, b, c, d, e, w) e += (((b) & ((c) ^ (d))) ^ (d)) + (w) + 0x5A827999u + rol(a, 5); b = rol(b, 30);
#define ROUND_PARITY1(a, b, c, d, e, w) e += ((b) ^ (c) ^ (d)) + (w) + 0x6ED9EBA1u + rol(a, 5); b = rol(b, 30);
#define ROUND_MAJORITY(a, b, c, d, e, w) e += ((((b) | (c)) & (d)) | ((b) & (c))) + (w) + 0x8F1BBCDCu + rol(a, 5); b = rol(b, 30);
#define ROUND_PARITY2(a, b, c, d, e, w) e += ((b) ^ (c) ^ (d)) + (w) + 0xCA62C1D6u + rol(a, 5); b = rol(b, 30);
// Five rounds rotate the roles of the working variables back to where they started.
#define FIVE(R, t, W0, W1, W2, W3, W4) \
  R(a, b, c, d, e, W0(t)) R(e, a, b, c, d, W1((t) + 1)) R(d, e, a, b, c, W2((t) + 2)) \
  R(c, d, e, a, b, W3((t) + 3)) R(b, c, d, e, a, W4((t) + 4))
#define LOADED(t) W[t]
#define FIVE_S(R, t) FIVE(R, t, SCHEDULE, SCHEDULE, SCHEDULE, SCHEDULE, SCHEDULE)

// The portable compression; with writeBack the block ends holding W[64..79].
static void compressPortable(uint32_t state[5], uint8_t* block, bool writeBack) {
  uint32_t W[16];
  for (int t = 0; t < 16; t++) W[t] = loadBigEndian(block + 4 * t);
  uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
  FIVE(ROUND_CHOOSE, 0, LOADED, LOADED, LOADED, LOADED, LOADED)
  FIVE(ROUND_CHOOSE, 5, LOADED, LOADED, LOADED, LOADED, LOADED)
  FIVE(ROUND_CHOOSE, 10, LOADED, LOADED, LOADED, LOADED, LOADED)
  FIVE(ROUND_CHOOSE, 15, LOADED, SCHEDULE, SCHEDULE, SCHEDULE, SCHEDULE)
  FIVE_S(ROUND_PARITY1, 20) FIVE_S(ROUND_PARITY1, 25) FIVE_S(ROUND_PARITY1, 30) FIVE_S(ROUND_PARITY1, 35)
  FIVE_S(ROUND_MAJORITY, 40) FIVE_S(ROUND_MAJORITY, 45) FIVE_S(ROUND_MAJORITY, 50) FIVE_S(ROUND_MAJORITY, 55)
  FIVE_S(ROUND_PARITY2, 60) FIVE_S(ROUND_PARITY2, 65) FIVE_S(ROUND_PARITY2, 70) FIVE_S(ROUND_PARITY2, 75)
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
  state[4] += e;
  if (writeBack)
    for (int t = 0; t < 16; t++) storeNative(block + 4 * t, W[t]);
}

#undef SCHEDULE
#undef ROUND_CHOOSE
#undef ROUND_PARITY1
#undef ROUND_MAJORITY
#undef ROUND_PARITY2
#undef FIVE
#undef LOADED
#undef FIVE_S

// Only the in-place effect of the portable step, for blocks hashed by the accelerated one.
static void rewriteWithSchedule(uint8_t* block) {
  uint32_t W[16];
  for (int t = 0; t < 16; t++) W[t] = loadBigEndian(block + 4 * t);
  for (int t = 16; t < 80; t++)
    W[t & 15] = rol(W[(t + 13) & 15] ^ W[(t + 8) & 15] ^ W[(t + 2) & 15] ^ W[t & 15], 1);
  for (int t = 0; t < 16; t++) storeNative(block + 4 * t, W[t]);
}

// Whole blocks where they lie: rewritten unless keepInput.
static void compressBlocks(uint32_t state[5], uint8_t* data, size_t blocks, bool keepInput) {
  if (useAccelerated) {
    if (keepInput) {
      Sha1CompressAccelerated(state, data, blocks);
      return;
    }
    for (size_t i = 0; i < blocks; i++, data += 64) {
      Sha1CompressAccelerated(state, data, 1);
      rewriteWithSchedule(data);
    }
    return;
  }
  for (size_t i = 0; i < blocks; i++, data += 64) compressPortable(state, data, !keepInput);
}

void Sha1Transform(uint32_t state[5], uint8_t block[64], bool keepInput) {
  compressBlocks(state, block, 1, keepInput);
}

void Sha1CompressBlocks(uint32_t state[5], const uint8_t* data, size_t blocks) {
  compressBlocks(state, const_cast<uint8_t*>(data), blocks, true);
}

void Sha1Init(Sha1Context& context) {
  context.state[0] = 0x67452301u;
  context.state[1] = 0xEFCDAB89u;
  context.state[2] = 0x98BADCFEu;
  context.state[3] = 0x10325476u;
  context.state[4] = 0xC3D2E1F0u;
  context.countLow = context.countHigh = 0;
}

void Sha1Update(Sha1Context& context, uint8_t* data, size_t length, bool keepInput) {
  // An empty piece may come without memory (an empty password and no salt).
  if (length == 0) return;
  size_t used = (context.countLow >> 3) & 63;
  const uint64_t bits = (uint64_t(context.countHigh) << 32 | context.countLow) + uint64_t(length) * 8;
  context.countLow = uint32_t(bits);
  context.countHigh = uint32_t(bits >> 32);
  if (used + length >= 64) {
    const size_t head = 64 - used;
    memcpy(context.buffer + used, data, head);
    // The context's own buffer: what it holds afterwards is never read again.
    compressBlocks(context.state, context.buffer, 1, true);
    data += head;
    length -= head;
    const size_t blocks = length / 64;
    compressBlocks(context.state, data, blocks, keepInput);
    data += blocks * 64;
    length -= blocks * 64;
    used = 0;
  }
  memcpy(context.buffer + used, data, length);
}

void Sha1Final(Sha1Context& context, uint32_t digest[5], bool keepInput) {
  uint8_t lengthBytes[8];
  for (int i = 0; i < 4; i++) {
    lengthBytes[i] = uint8_t(context.countHigh >> (24 - 8 * i));
    lengthBytes[4 + i] = uint8_t(context.countLow >> (24 - 8 * i));
  }
  // 0x80 and zeros up to 56 bytes in the block; the padding never forms a whole block of
  // its own past the buffer, so keepInput cannot change anything here.
  uint8_t padding[64] = {0x80};
  const size_t used = (context.countLow >> 3) & 63;
  Sha1Update(context, padding, used < 56 ? 56 - used : 120 - used, keepInput);
  Sha1Update(context, lengthBytes, 8, keepInput);
  for (int i = 0; i < 5; i++) digest[i] = context.state[i];
  secureWipe(&context, sizeof context);
}

void Sha1DigestBytes(const uint32_t digest[5], uint8_t bytes[20]) {
  for (int i = 0; i < 5; i++)
    for (int k = 0; k < 4; k++) bytes[4 * i + k] = uint8_t(digest[i] >> (24 - 8 * k));
}

bool Sha1Accelerated() { return useAccelerated; }

void Sha1AllowAcceleration(bool allow) { useAccelerated = allow && Sha1AcceleratedAvailable(); }
