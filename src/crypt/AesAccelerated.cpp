// AES-128 CBC decryption with the processor's AES instructions: the hot loop of encrypted
// extraction on processors that have them, kept in its own file, compiled for these
// instructions only here and called only after the processor reported them.
//
// AESDEC is one round of the equivalent inverse cipher (InvShiftRows, InvSubBytes,
// InvMixColumns, then the round key), so it takes the very schedule the table path uses:
// its words, stored little-endian, are the round keys' bytes in the instruction's order.
//
// CBC decryption has no chain between the block decryptions (only the final XOR needs the
// previous ciphertext), so kLanes blocks go through the rounds together and the
// instruction's latency is hidden behind the other lanes. The work is in place: each
// group is read into registers, and its results are written from the last block back to
// the first, so that the ciphertext block each result needs is still in memory when it is
// read.
#include "crypt/AesAccelerated.h"

#if defined(__x86_64__) || defined(__i386__)

#include <cpuid.h>
#include <immintrin.h>

#define VOK_AES __attribute__((target("aes,sse2")))

namespace {

// Eight blocks keep the instruction's pipeline full on current processors; the i686 build
// has only eight vector registers, so there the round keys come from the (aligned) stack.
constexpr int kLanes = 8;
constexpr int kRounds = 10;

VOK_AES inline __m128i load16(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
VOK_AES inline void store16(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

VOK_AES inline __m128i decryptOne(const __m128i* keys, __m128i x) {
  x = _mm_xor_si128(x, keys[0]);
  for (int r = 1; r < kRounds; r++) x = _mm_aesdec_si128(x, keys[r]);
  return _mm_aesdeclast_si128(x, keys[kRounds]);
}

}  // namespace

bool AesAcceleratedAvailable() {
  unsigned eax, ebx, ecx, edx;
  if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return false;
  const bool aes = (ecx & (1u << 25)) != 0, sse2 = (edx & (1u << 26)) != 0;
  return aes && sse2;
}

// The 32-bit Windows stack is only 4-byte aligned on entry; realign it for the key copy
// and the spills.
#if defined(__i386__)
__attribute__((force_align_arg_pointer))
#endif
VOK_AES void AesDecryptCbcAccelerated(const uint32_t roundKeys[44], uint8_t chainBytes[16], uint8_t* data,
                                      size_t blocks) {
  __m128i keys[kRounds + 1];
  for (int r = 0; r <= kRounds; r++) keys[r] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(roundKeys + 4 * r));
  __m128i chain = load16(chainBytes);

  for (; blocks >= size_t(kLanes); blocks -= kLanes, data += 16 * kLanes) {
    __m128i x[kLanes];
#pragma GCC unroll 8
    for (int i = 0; i < kLanes; i++) x[i] = _mm_xor_si128(load16(data + 16 * i), keys[0]);
#pragma GCC unroll 9
    for (int r = 1; r < kRounds; r++) {
      const __m128i k = keys[r];
#pragma GCC unroll 8
      for (int i = 0; i < kLanes; i++) x[i] = _mm_aesdec_si128(x[i], k);
    }
#pragma GCC unroll 8
    for (int i = 0; i < kLanes; i++) x[i] = _mm_aesdeclast_si128(x[i], keys[kRounds]);
    const __m128i last = load16(data + 16 * (kLanes - 1));
#pragma GCC unroll 8
    for (int i = kLanes - 1; i > 0; i--) store16(data + 16 * i, _mm_xor_si128(x[i], load16(data + 16 * (i - 1))));
    store16(data, _mm_xor_si128(x[0], chain));
    chain = last;
  }
  for (; blocks > 0; blocks--, data += 16) {
    const __m128i cipher = load16(data);
    store16(data, _mm_xor_si128(decryptOne(keys, cipher), chain));
    chain = cipher;
  }

  store16(chainBytes, chain);
  secureWipe(keys, sizeof keys);  // the schedule's copy on the stack is key material too
}

#else

bool AesAcceleratedAvailable() { return false; }
void AesDecryptCbcAccelerated(const uint32_t*, uint8_t*, uint8_t*, size_t) {}

#endif
