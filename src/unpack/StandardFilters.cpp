// Native forms of the standard filters. Each undoes the matching transform of the writer
// bit for bit; all of them are straight loops over the machine memory, bounded by the
// block size n, which is itself checked against the filter's limit before anything runs.
#include "unpack/StandardFilters.h"

#include <string.h>

#if defined(__i386__) || defined(__x86_64__)
#include <emmintrin.h>
#endif

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "the x86 filter scans little-endian words"
#endif

namespace {

constexpr uint32_t kX86Limit = 0x3C000;
constexpr uint32_t kPredictionLimit = 0x1E000;
constexpr uint32_t kX86FileSize = 0x1000000;

// One call or jump address at q: the writer made the relative target absolute (relative
// to the file's start); turn it back. Reads src, writes dst (which may be src).
inline void convertAddress(uint8_t* dst, const uint8_t* src, uint32_t q, uint32_t fileOffset) {
  const uint32_t offset = q + fileOffset;
  const int32_t a = int32_t(loadLe32(src + q));
  uint32_t v = uint32_t(a);
  if (a < 0) {
    if (int32_t(uint32_t(a) + offset) >= 0) v = uint32_t(a) + kX86FileSize;
  } else if (uint32_t(a) < kX86FileSize) {
    v = uint32_t(a) - offset;
  }
  storeLe32(dst + q, v);
}

// The scans below copy src to dst a group of bytes at a time and convert the addresses
// behind the opcodes they find; they stop before a group would reach `end` (n - 4, the
// first position not examined as an opcode) and return where they stopped, for the
// byte-wise tail to go on from. Every group is stored before any address inside it is
// converted, and the next group starts behind the last address converted, so no store
// puts back a byte that was already converted; in place (dst == src) each group is read
// before anything writes it.

// Most bytes of code are neither opcode, so a word at a time: a zero byte in the word XOR
// a repeated opcode marks a candidate, and the lowest marked byte of that test is always a
// true zero (a false mark needs a borrow from a true zero below it), so after each hit the
// scan starts again behind its address. Bytes load in memory order into a little-endian
// word, so the lowest mark comes first.
uint32_t x86ScanWords(uint8_t* dst, const uint8_t* src, uint32_t end, uint32_t fileOffset, uint8_t second) {
  using Word = size_t;
  constexpr uint32_t kBytes = sizeof(Word);
  constexpr Word kOnes = Word(-1) / 0xFF;
  constexpr Word kHighs = kOnes * 0x80;
  const Word calls = kOnes * 0xE8, others = kOnes * second;
  uint32_t p = 0;
  while (p + kBytes <= end) {
    Word w;
    memcpy(&w, src + p, kBytes);
    memcpy(dst + p, &w, kBytes);
    const Word a = w ^ calls, b = w ^ others;
    const Word marks = ((a - kOnes) & ~a & kHighs) | ((b - kOnes) & ~b & kHighs);
    if (marks == 0) {
      p += kBytes;
      continue;
    }
    const uint32_t q = p + (uint32_t(__builtin_ctzll(marks)) >> 3) + 1;
    convertAddress(dst, src, q, fileOffset);
    p = q + 4;
  }
  return p;
}

#if defined(__i386__) || defined(__x86_64__)
// Sixteen bytes at a time, every opcode of a group taken from one comparison mask: the
// four bytes behind a hit leave the mask (they are address, not opcode), and a hit whose
// address reaches the group's end moves the next group to behind that address.
__attribute__((target("sse2"))) uint32_t x86ScanSse2(uint8_t* dst, const uint8_t* src, uint32_t end,
                                                     uint32_t fileOffset, uint8_t second) {
  const __m128i calls = _mm_set1_epi8(char(0xE8)), others = _mm_set1_epi8(char(second));
  uint32_t p = 0;
  while (p + 16 <= end) {
    const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + p));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + p), w);
    uint32_t marks = uint32_t(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(w, calls), _mm_cmpeq_epi8(w, others))));
    uint32_t next = p + 16;
    while (marks != 0) {
      const uint32_t i = uint32_t(__builtin_ctz(marks));
      convertAddress(dst, src, p + i + 1, fileOffset);
      if (i + 5 >= 16) {
        next = p + i + 5;
        break;
      }
      marks &= ~0u << (i + 5);
    }
    p = next;
  }
  return p;
}

// SSE2 is part of every x86_64 processor; the i686 module asks the processor.
bool haveSse2() {
#if defined(__x86_64__)
  return true;
#else
  __builtin_cpu_init();
  return __builtin_cpu_supports("sse2");
#endif
}
#endif

// Relative call/jump targets were made absolute by the writer; turn them back while the
// block goes from src to dst (in place when they are the same). `second` is the second
// opcode byte looked for besides 0xE8. A block at or over the limit is left as it is.
void x86Filter(uint8_t* dst, const uint8_t* src, uint32_t n, uint32_t fileOffset, uint8_t second) {
  if (n >= kX86Limit || n <= 4) {
    if (dst != src && n < kX86Limit) memcpy(dst, src, n);
    return;
  }
  const uint32_t end = n - 4;
#if defined(__i386__) || defined(__x86_64__)
  uint32_t p = haveSse2() ? x86ScanSse2(dst, src, end, fileOffset, second)
                          : x86ScanWords(dst, src, end, fileOffset, second);
#else
  uint32_t p = x86ScanWords(dst, src, end, fileOffset, second);
#endif
  while (p < end) {
    const uint8_t b = src[p];
    dst[p++] = b;
    if (b == 0xE8 || b == second) {
      convertAddress(dst, src, p, fileOffset);
      p += 4;
    }
  }
  for (; p < n; p++) dst[p] = src[p];
}

uint32_t bundleField(const uint8_t* bundle, uint32_t bit, uint32_t count) {
  return (loadLe32(bundle + bit / 8) >> (bit % 8)) & ((1u << count) - 1);
}

void setBundleField(uint8_t* bundle, uint32_t bit, uint32_t count, uint32_t value) {
  uint32_t mask = ((1u << count) - 1) << (bit % 8);
  uint32_t word = loadLe32(bundle + bit / 8);
  storeLe32(bundle + bit / 8, (word & ~mask) | ((value << (bit % 8)) & mask));
}

// Branch targets in 16-byte bundles; which of the three slots can hold a branch depends on
// the bundle's template.
void ia64Filter(uint8_t* mem, uint32_t n, uint32_t fileOffset) {
  static const uint8_t kSlotMasks[16] = {4, 4, 6, 6, 0, 0, 7, 7, 4, 4, 0, 0, 4, 4, 0, 0};
  if (n >= kX86Limit || n <= 21) return;
  uint32_t f = fileOffset >> 4;
  for (uint32_t p = 0; p < n - 21; p += 16, f++) {
    int t = (mem[p] & 0x1F) - 16;
    if (t < 0) continue;
    uint8_t* bundle = mem + p;
    for (uint32_t slot = 0; slot < 3; slot++) {
      if (!(kSlotMasks[t] & (1u << slot))) continue;
      uint32_t s = 41 * slot + 5;
      if (bundleField(bundle, s + 37, 4) != 5) continue;
      uint32_t v = bundleField(bundle, s + 13, 20);
      setBundleField(bundle, s + 13, 20, (v - f) & 0xFFFFF);
    }
  }
}

int absDiff(int a, int b) { return a > b ? a - b : b - a; }

// Paeth-like prediction per colour channel. Widths are taken as unsigned, so the row above
// either lies behind the current byte or is treated as absent; nothing is read outside
// the output area's first n bytes plus the three behind it.
void rgbFilter(uint8_t* mem, uint32_t n, uint32_t width, uint32_t greenPos) {
  uint8_t* dst = mem + n;
  const int64_t w = int64_t(width) - 3;
  uint32_t src = 0;
  for (uint32_t c = 0; c < 3; c++) {
    int prev = 0;
    for (uint32_t i = c; i < n; i += 3) {
      int pred = prev;
      int64_t upPos = int64_t(i) - w;
      if (upPos >= 3) {
        int up = dst[upPos], ul = dst[upPos - 3];
        int guess = prev + up - ul;
        int pa = absDiff(guess, prev), pb = absDiff(guess, up), pc = absDiff(guess, ul);
        pred = pa <= pb && pa <= pc ? prev : pb <= pc ? up : ul;
      }
      dst[i] = uint8_t(pred - mem[src++]);
      prev = dst[i];
    }
  }
  if (n < 3) return;
  for (uint32_t i = greenPos; i < n - 2; i += 3) {
    uint8_t g = dst[i + 1];
    dst[i] = uint8_t(dst[i] + g);
    dst[i + 2] = uint8_t(dst[i + 2] + g);
  }
}

// Per-channel linear prediction with three adaptive weights, adjusted every 32 bytes
// towards whichever of seven candidate corrections had the smallest error sum.
void audioFilter(uint8_t* mem, uint32_t n, uint32_t channels) {
  uint8_t* dst = mem + n;
  uint32_t src = 0;
  const uint32_t reachable = channels < n ? channels : n;
  for (uint32_t c = 0; c < reachable; c++) {
    uint32_t prevByte = 0;
    int prevDelta = 0, d1 = 0, d2 = 0, d3 = 0, w1 = 0, w2 = 0, w3 = 0;
    uint32_t e[7] = {0, 0, 0, 0, 0, 0, 0};
    uint32_t j = 0;
    for (uint64_t i = c; i < n; i += channels, j++) {
      d3 = d2;
      d2 = prevDelta - d1;
      d1 = prevDelta;
      uint32_t pred = (8 * prevByte + uint32_t(w1 * d1 + w2 * d2 + w3 * d3)) >> 3 & 0xFF;
      uint32_t cur = mem[src++];
      uint32_t out = (pred - cur) & 0xFF;
      dst[i] = uint8_t(out);
      prevDelta = int8_t(uint8_t(out - prevByte));
      prevByte = out;
      int d = int8_t(uint8_t(cur)) * 8;
      e[0] += absDiff(d, 0);
      e[1] += absDiff(d, d1);
      e[2] += absDiff(d, -d1);
      e[3] += absDiff(d, d2);
      e[4] += absDiff(d, -d2);
      e[5] += absDiff(d, d3);
      e[6] += absDiff(d, -d3);
      if (j % 32 != 0) continue;
      uint32_t best = 0;
      for (uint32_t k = 1; k < 7; k++)
        if (e[k] < e[best]) best = k;
      for (uint32_t k = 0; k < 7; k++) e[k] = 0;
      switch (best) {
        case 1: if (w1 >= -16) w1--; break;
        case 2: if (w1 < 16) w1++; break;
        case 3: if (w2 >= -16) w2--; break;
        case 4: if (w2 < 16) w2++; break;
        case 5: if (w3 >= -16) w3--; break;
        case 6: if (w3 < 16) w3++; break;
        default: break;
      }
    }
  }
}

void deltaFilter(uint8_t* mem, uint32_t n, uint32_t channels) {
  uint32_t q = 0;
  const uint32_t reachable = channels < n ? channels : n;
  for (uint32_t c = 0; c < reachable; c++) {
    uint8_t prev = 0;
    for (uint64_t i = n + c; i < 2 * n; i += channels) {
      prev = uint8_t(prev - mem[q++]);
      mem[i] = prev;
    }
  }
}

// Byte 2 escapes the next byte: 2, 2 stands for 2 and 2, x for x - 32.
void capitalsFilter(uint8_t* mem, uint32_t n) {
  if (n >= kPredictionLimit) return;
  uint32_t q = 0, o = n;
  while (q < n) {
    uint8_t b = mem[q++];
    if (b == 2) {
      b = mem[q++];
      if (b != 2) b = uint8_t(b - 32);
    }
    mem[o++] = b;
  }
  storeLe32(mem + kVmOutputSizeField, o - n);
  storeLe32(mem + kVmOutputPosField, n);
}

}  // namespace

void runStandardFilter(uint32_t kind, uint8_t* memory, const uint32_t* r, const uint8_t* source) {
  const uint32_t n = r[4];
  switch (kind) {
    case kFilterX86Calls:
      x86Filter(memory, source != nullptr ? source : memory, n, r[6], 0xE8);
      return;
    case kFilterX86CallsJumps:
      x86Filter(memory, source != nullptr ? source : memory, n, r[6], 0xE9);
      return;
    case kFilterIa64:
      ia64Filter(memory, n, r[6]);
      return;
    case kFilterCapitals:
      capitalsFilter(memory, n);
      return;
    case kFilterRgb:
    case kFilterAudio:
    case kFilterDelta:
      break;
    default:
      return;
  }
  // The prediction filters write behind their input; the position is set even when the
  // block is too large to filter.
  storeLe32(memory + kVmOutputPosField, n);
  if (n >= kPredictionLimit) return;
  if (kind == kFilterRgb) rgbFilter(memory, n, r[0], r[1]);
  else if (kind == kFilterAudio) audioFilter(memory, n, r[0]);
  else deltaFilter(memory, n, r[0]);
}
