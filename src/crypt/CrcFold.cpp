// CRC-32 by folding with carry-less multiplication. Accumulators of 128 bits each absorb
// the data a fixed distance further on: x = x.lo * (x^(d+32) mod P) ^ x.hi * (x^(d-32) mod P)
// ^ next, which keeps x congruent to the message so far. At the end the accumulators are
// folded into one, reduced to 64 bits and finished with a Barrett reduction. Constants are
// for the bit-reflected polynomial, each reflected and shifted left by one bit.
//
// Two widths: four 128-bit accumulators (PCLMULQDQ, any x86 since about 2010) and four
// 512-bit ones (VPCLMULQDQ with AVX-512). The wide path stays off on Windows, where the
// compiler cannot align the stack for spilled 512-bit registers.
#include "crypt/CrcFold.h"

#if defined(__i386__) || defined(__x86_64__)
// The 512-bit intrinsics start from deliberately undefined vectors, which this compiler's
// headers report as uninitialized once inlined.
#pragma GCC diagnostic ignored "-Wuninitialized"
#ifndef __clang__
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>

#define VOK_NARROW __attribute__((target("pclmul,sse2")))
#if defined(__x86_64__) && !defined(_WIN32)
#define VOK_CRC_WIDE 1
#define VOK_WIDE __attribute__((target("avx512f,avx512vl,vpclmulqdq,pclmul")))
#endif

namespace {

VOK_NARROW inline __m128i load16(const uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

VOK_NARROW inline __m128i fold16(__m128i x, __m128i k) {
  return _mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x00), _mm_clmulepi64_si128(x, k, 0x11));
}

// Distance 128 bits: also the step of the final 16-byte blocks.
VOK_NARROW inline __m128i constants128() { return _mm_set_epi64x(0x0ccaa009e, 0x1751997d0); }

// Feeds the remaining 16-byte blocks into x and reduces it to the 32-bit running value.
VOK_NARROW uint32_t finish(__m128i x, const uint8_t* p, size_t count) {
  const __m128i k128 = constants128();
  const __m128i k64 = _mm_set_epi64x(0, 0x163cd6124);
  const __m128i barrett = _mm_set_epi64x(0x1f7011641, 0x1db710641);  // mu, P
  const __m128i low32 = _mm_set_epi32(0, 0, 0, -1);
  for (; count >= 16; count -= 16, p += 16) x = _mm_xor_si128(fold16(x, k128), load16(p));
  // 128 -> 64 bits, which also appends the 32 zero bits of the definition.
  x = _mm_xor_si128(_mm_clmulepi64_si128(x, k128, 0x10), _mm_srli_si128(x, 8));
  // 64 -> 32 bits.
  x = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x, low32), k64, 0x00), _mm_srli_si128(x, 4));
  __m128i t = _mm_and_si128(_mm_clmulepi64_si128(_mm_and_si128(x, low32), barrett, 0x10), low32);
  t = _mm_clmulepi64_si128(t, barrett, 0x00);
  x = _mm_xor_si128(x, t);
  return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(x, 4)));
}

// The 32-bit Windows stack is only 4-byte aligned on entry; realign it for the spills.
#if defined(__i386__)
__attribute__((force_align_arg_pointer))
#endif
VOK_NARROW uint32_t foldNarrow(uint32_t crc, const uint8_t* p, size_t count) {
  const __m128i k512 = _mm_set_epi64x(0x1c6e41596, 0x154442bd4);
  __m128i x0 = _mm_xor_si128(load16(p), _mm_cvtsi32_si128(static_cast<int>(crc)));
  __m128i x1 = load16(p + 16), x2 = load16(p + 32), x3 = load16(p + 48);
  for (p += 64, count -= 64; count >= 64; count -= 64, p += 64) {
    x0 = _mm_xor_si128(fold16(x0, k512), load16(p));
    x1 = _mm_xor_si128(fold16(x1, k512), load16(p + 16));
    x2 = _mm_xor_si128(fold16(x2, k512), load16(p + 32));
    x3 = _mm_xor_si128(fold16(x3, k512), load16(p + 48));
  }
  const __m128i k128 = constants128();
  __m128i x = _mm_xor_si128(fold16(x0, k128), x1);
  x = _mm_xor_si128(fold16(x, k128), x2);
  x = _mm_xor_si128(fold16(x, k128), x3);
  return finish(x, p, count);
}

#ifdef VOK_CRC_WIDE
VOK_WIDE inline __m512i load64(const uint8_t* p) { return _mm512_loadu_si512(p); }

VOK_WIDE inline __m512i fold64(__m512i x, __m512i k) {
  return _mm512_xor_si512(_mm512_clmulepi64_epi128(x, k, 0x00), _mm512_clmulepi64_epi128(x, k, 0x11));
}

// count >= 256.
VOK_WIDE uint32_t foldWide(uint32_t crc, const uint8_t* p, size_t count) {
  const __m512i k2048 = _mm512_broadcast_i32x4(_mm_set_epi64x(0x1322d1430, 0x11542778a));
  const __m512i k512 = _mm512_broadcast_i32x4(_mm_set_epi64x(0x1c6e41596, 0x154442bd4));
  __m512i x0 = _mm512_xor_si512(load64(p), _mm512_castsi128_si512(_mm_cvtsi32_si128(static_cast<int>(crc))));
  __m512i x1 = load64(p + 64), x2 = load64(p + 128), x3 = load64(p + 192);
  for (p += 256, count -= 256; count >= 256; count -= 256, p += 256) {
    x0 = _mm512_xor_si512(fold64(x0, k2048), load64(p));
    x1 = _mm512_xor_si512(fold64(x1, k2048), load64(p + 64));
    x2 = _mm512_xor_si512(fold64(x2, k2048), load64(p + 128));
    x3 = _mm512_xor_si512(fold64(x3, k2048), load64(p + 192));
  }
  __m512i x = _mm512_xor_si512(fold64(x0, k512), x1);
  x = _mm512_xor_si512(fold64(x, k512), x2);
  x = _mm512_xor_si512(fold64(x, k512), x3);
  // The four lanes into one: lane i moves (3 - i) * 128 bits on to meet lane 3.
  const __m512i kLanes = _mm512_set_epi64(0, 0, 0x0ccaa009e, 0x1751997d0, 0x15a546366, 0x0f1da05aa,
                                          0x174359406, 0x03db1ecdc);
  const __m512i moved = fold64(x, kLanes);
  __m128i y = _mm_xor_si128(_mm512_extracti32x4_epi32(x, 3), _mm512_castsi512_si128(moved));
  y = _mm_xor_si128(y, _mm512_extracti32x4_epi32(moved, 1));
  y = _mm_xor_si128(y, _mm512_extracti32x4_epi32(moved, 2));
  return finish(y, p, count);
}

bool wideAvailable() {
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
         __builtin_cpu_supports("vpclmulqdq");
}
#endif

}  // namespace

bool CrcFoldAvailable() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("pclmul");
}

uint32_t CrcFold(uint32_t crc, const uint8_t* data, size_t count) {
#ifdef VOK_CRC_WIDE
  if (count >= 256 && wideAvailable()) return foldWide(crc, data, count);
#endif
  return foldNarrow(crc, data, count);
}

#else
bool CrcFoldAvailable() { return false; }
uint32_t CrcFold(uint32_t crc, const uint8_t*, size_t) { return crc; }
#endif
