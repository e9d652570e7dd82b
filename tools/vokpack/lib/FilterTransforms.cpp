// Forward transforms of the standard filters, and x86 detection.
#include "FilterTransforms.h"

#include <cstdlib>
#include <cstring>

namespace vokpack {

namespace {

uint32_t le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

void setLe32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; i++) p[i] = uint8_t(v >> (8 * i));
}

// The module's decoding of one address, to check that the coded value comes back.
int32_t x86Decode(int32_t a, uint32_t offset) {
  if (a < 0) return int32_t(uint32_t(a) + offset) >= 0 ? int32_t(uint32_t(a) + 0x1000000u) : a;
  return uint32_t(a) < 0x1000000u ? int32_t(uint32_t(a) - offset) : a;
}

uint64_t bundleField(const uint8_t* b, uint32_t bit, uint32_t count) {
  uint64_t word = 0;
  for (uint32_t i = 0; i < 8 && bit / 8 + i < 16; i++) word |= uint64_t(b[bit / 8 + i]) << (8 * i);
  return (word >> (bit % 8)) & ((uint64_t(1) << count) - 1);
}

void setBundleField(uint8_t* b, uint32_t bit, uint32_t count, uint64_t v) {
  for (uint32_t i = 0; i < count; i++) {
    const uint32_t q = bit + i;
    b[q / 8] = uint8_t((b[q / 8] & ~(1u << (q % 8))) | (((v >> i) & 1) << (q % 8)));
  }
}

}  // namespace

bool x86Forward(uint8_t* block, size_t size, uint32_t fileOffset, bool jumps) {
  if (size <= 4) return true;
  Bytes coded(block, block + size);
  for (size_t p = 0; p < size - 4;) {
    const uint8_t b = coded[p++];
    if (b != 0xE8 && !(jumps && b == 0xE9)) continue;
    const uint32_t offset = uint32_t(p) + fileOffset;
    const int32_t rel = int32_t(le32(&coded[p]));
    const int64_t o = offset, r = rel;
    int64_t a = r;
    if (r >= -o && r < 0x1000000 - o) a = r + o;
    else if (r >= 0x1000000 - o && r < 0x1000000) a = r - 0x1000000;
    if (x86Decode(int32_t(uint32_t(a)), offset) != rel) return false;
    setLe32(&coded[p], uint32_t(a));
    p += 4;
  }
  memcpy(block, coded.data(), size);
  return true;
}

void ia64Forward(uint8_t* block, size_t size, uint32_t fileOffset) {
  static const uint8_t kMasks[16] = {4, 4, 6, 6, 0, 0, 7, 7, 4, 4, 0, 0, 4, 4, 0, 0};
  uint32_t f = fileOffset >> 4;
  for (size_t p = 0; size > 21 && p < size - 21; p += 16, f++) {
    const int t = (block[p] & 0x1F) - 16;
    if (t < 0) continue;
    for (uint32_t slot = 0; slot < 3; slot++) {
      const uint32_t s = 41 * slot + 5;
      if ((kMasks[t] >> slot & 1) && bundleField(block + p, s + 37, 4) == 5)
        setBundleField(block + p, s + 13, 20, (bundleField(block + p, s + 13, 20) + f) & 0xFFFFF);
    }
  }
}

Bytes deltaForward(const uint8_t* block, size_t size, uint32_t channels) {
  Bytes out;
  out.reserve(size);
  for (uint32_t c = 0; c < channels && c < size; c++) {
    uint8_t prev = 0;
    for (size_t i = c; i < size; i += channels) {
      out.push_back(uint8_t(prev - block[i]));
      prev = block[i];
    }
  }
  return out;
}

Bytes rgbForward(const uint8_t* block, size_t size, uint32_t width, uint32_t greenPos) {
  Bytes t(block, block + size);
  for (size_t i = greenPos; size >= 3 && i < size - 2; i += 3) {
    t[i] = uint8_t(t[i] - t[i + 1]);
    t[i + 2] = uint8_t(t[i + 2] - t[i + 1]);
  }
  Bytes out;
  out.reserve(size);
  const int64_t w = int64_t(width) - 3;
  for (size_t c = 0; c < 3; c++) {
    int prev = 0;
    for (size_t i = c; i < size; i += 3) {
      int pred = prev;
      if (int64_t(i) - w >= 3) {
        const int up = t[size_t(int64_t(i) - w)], ul = t[size_t(int64_t(i) - w - 3)], guess = prev + up - ul;
        const int pa = std::abs(guess - prev), pb = std::abs(guess - up), pc = std::abs(guess - ul);
        pred = pa <= pb && pa <= pc ? prev : pb <= pc ? up : ul;
      }
      out.push_back(uint8_t(pred - t[i]));
      prev = t[i];
    }
  }
  return out;
}

Bytes audioForward(const uint8_t* block, size_t size, uint32_t channels) {
  Bytes out;
  out.reserve(size);
  for (uint32_t c = 0; c < channels && c < size; c++) {
    int prevByte = 0, prevDelta = 0, d1 = 0, d2 = 0, d3 = 0, w[3] = {0, 0, 0};
    uint32_t e[7] = {};
    size_t j = 0;
    for (size_t i = c; i < size; i += channels, j++) {
      d3 = d2;
      d2 = prevDelta - d1;
      d1 = prevDelta;
      const int pred = int((uint32_t(8 * prevByte) + uint32_t(w[0] * d1 + w[1] * d2 + w[2] * d3)) >> 3 & 0xFF);
      const uint8_t value = block[i];
      const uint8_t cur = uint8_t(pred - value);
      out.push_back(cur);
      prevDelta = int8_t(uint8_t(value - prevByte));
      prevByte = value;
      const int d = int8_t(cur) * 8;
      const int cand[7] = {d, d - d1, d + d1, d - d2, d + d2, d - d3, d + d3};
      for (int k = 0; k < 7; k++) e[k] += uint32_t(std::abs(cand[k]));
      if (j % 32) continue;
      int best = 0;
      for (int k = 1; k < 7; k++)
        if (e[k] < e[best]) best = k;
      for (uint32_t& x : e) x = 0;
      if (best == 0) continue;
      int& weight = w[(best - 1) / 2];
      if (best % 2 == 1 && weight >= -16) weight--;
      if (best % 2 == 0 && weight < 16) weight++;
    }
  }
  return out;
}

Bytes capitalsForward(const uint8_t* block, size_t size) {
  Bytes out;
  out.reserve(size + size / 8);
  for (size_t i = 0; i < size; i++) {
    const uint8_t b = block[i];
    if (b == 2) out.push_back(2), out.push_back(2);
    else if (b >= 'A' && b <= 'Z') out.push_back(2), out.push_back(uint8_t(b + 32));
    else out.push_back(b);
  }
  return out;
}

bool looksLikeX86(const uint8_t* data, size_t size) {
  if (size >= 20 && memcmp(data, "\x7F" "ELF", 4) == 0) {
    const uint16_t machine = uint16_t(data[18] | data[19] << 8);  // little-endian files only
    return data[5] == 1 && (machine == 3 || machine == 62);       // i386, x86-64
  }
  if (size >= 64 && data[0] == 'M' && data[1] == 'Z') {
    const uint32_t pe = le32(data + 60);
    if (pe <= size - 6 && memcmp(data + pe, "PE\0\0", 4) == 0) {
      const uint16_t machine = uint16_t(data[pe + 4] | data[pe + 5] << 8);
      return machine == 0x14C || machine == 0x8664;
    }
  }
  // Without headers: calls whose 32-bit target stays within a few megabytes either way are
  // far more common in code than chance would make them.
  size_t calls = 0, near = 0;
  for (size_t p = 0; p + 5 <= size; p++) {
    if (data[p] != 0xE8) continue;
    calls++;
    const int32_t rel = int32_t(le32(data + p + 1));
    if (rel > -0x400000 && rel < 0x400000) near++;
  }
  return size >= 4096 && near * 1000 >= size && near * 2 >= calls;
}

}  // namespace vokpack
