// SHA-1 compression with the x86 SHA extensions: the hot loop of the key derivation, kept
// in its own file. Four rounds per instruction; the message schedule runs alongside in
// four registers (MSG0..MSG3 hold W[4g..4g+3] of the group g being hashed and the three
// that follow it). Compiled for these instructions only inside this file, and called
// only after the processor reported them.
#include "crypt/Sha1Accelerated.h"

#if defined(__x86_64__) || defined(__i386__)

#include <cpuid.h>
#include <immintrin.h>

bool Sha1AcceleratedAvailable() {
  unsigned eax, ebx, ecx, edx;
  if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return false;
  const bool ssse3 = (ecx & (1u << 9)) != 0, sse41 = (ecx & (1u << 19)) != 0;
  if (!ssse3 || !sse41) return false;
  if (__get_cpuid_max(0, nullptr) < 7) return false;
  __cpuid_count(7, 0, eax, ebx, ecx, edx);
  return (ebx & (1u << 29)) != 0;
}

// One group of four rounds, g >= 1: E_use takes the E value saved four rounds earlier
// plus this group's words; the schedule advances the next three groups.
#define GROUP(func, E_use, E_save, CUR, NEXT1, NEXT2, NEXT3)  \
  E_use = _mm_sha1nexte_epu32(E_use, CUR);                    \
  E_save = abcd;                                              \
  NEXT1 = _mm_sha1msg2_epu32(NEXT1, CUR);                     \
  abcd = _mm_sha1rnds4_epu32(abcd, E_use, func);              \
  NEXT3 = _mm_sha1msg1_epu32(NEXT3, CUR);                     \
  NEXT2 = _mm_xor_si128(NEXT2, CUR);

__attribute__((target("sha,sse4.1,ssse3")))
void Sha1CompressAccelerated(uint32_t state[5], const uint8_t* data, size_t blocks) {
  const __m128i byteSwap = _mm_set_epi64x(0x0001020304050607LL, 0x08090A0B0C0D0E0FLL);
  __m128i abcd = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state)), 0x1B);
  __m128i e0 = _mm_set_epi32(int(state[4]), 0, 0, 0);
  __m128i e1;
  for (; blocks > 0; blocks--, data += 64) {
    const __m128i abcdSaved = abcd, eSaved = e0;
    __m128i m0 = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data)), byteSwap);
    __m128i m1 = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16)), byteSwap);
    __m128i m2 = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 32)), byteSwap);
    __m128i m3 = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 48)), byteSwap);

    // Rounds 0-15: the loaded words; the schedule starts as they become available.
    e0 = _mm_add_epi32(e0, m0);
    e1 = abcd;
    abcd = _mm_sha1rnds4_epu32(abcd, e0, 0);
    e1 = _mm_sha1nexte_epu32(e1, m1);
    e0 = abcd;
    abcd = _mm_sha1rnds4_epu32(abcd, e1, 0);
    m0 = _mm_sha1msg1_epu32(m0, m1);
    e0 = _mm_sha1nexte_epu32(e0, m2);
    e1 = abcd;
    abcd = _mm_sha1rnds4_epu32(abcd, e0, 0);
    m1 = _mm_sha1msg1_epu32(m1, m2);
    m0 = _mm_xor_si128(m0, m2);
    GROUP(0, e1, e0, m3, m0, m1, m2)  // rounds 12-15

    GROUP(0, e0, e1, m0, m1, m2, m3)  // 16-19
    GROUP(1, e1, e0, m1, m2, m3, m0)  // 20-23
    GROUP(1, e0, e1, m2, m3, m0, m1)
    GROUP(1, e1, e0, m3, m0, m1, m2)
    GROUP(1, e0, e1, m0, m1, m2, m3)
    GROUP(1, e1, e0, m1, m2, m3, m0)  // 36-39
    GROUP(2, e0, e1, m2, m3, m0, m1)  // 40-43
    GROUP(2, e1, e0, m3, m0, m1, m2)
    GROUP(2, e0, e1, m0, m1, m2, m3)
    GROUP(2, e1, e0, m1, m2, m3, m0)
    GROUP(2, e0, e1, m2, m3, m0, m1)  // 56-59
    GROUP(3, e1, e0, m3, m0, m1, m2)  // 60-63
    GROUP(3, e0, e1, m0, m1, m2, m3)  // 64-67
    GROUP(3, e1, e0, m1, m2, m3, m0)
    GROUP(3, e0, e1, m2, m3, m0, m1)
    // Rounds 76-79: no schedule left to advance.
    e1 = _mm_sha1nexte_epu32(e1, m3);
    e0 = abcd;
    abcd = _mm_sha1rnds4_epu32(abcd, e1, 3);

    e0 = _mm_sha1nexte_epu32(e0, eSaved);
    abcd = _mm_add_epi32(abcd, abcdSaved);
  }
  _mm_storeu_si128(reinterpret_cast<__m128i*>(state), _mm_shuffle_epi32(abcd, 0x1B));
  state[4] = uint32_t(_mm_extract_epi32(e0, 3));
}

#undef GROUP

#else

bool Sha1AcceleratedAvailable() { return false; }
void Sha1CompressAccelerated(uint32_t*, const uint8_t*, size_t) {}

#endif
