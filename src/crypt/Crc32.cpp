// CRC-32 over every extracted byte: the hot loop of the checksum, kept in its own file.
//
// Long runs are "braided": the data is cut into blocks of kLanes machine words, and word k
// of every block feeds its own running value (lane k). The lanes are independent, so the
// processor overlaps their table look-ups instead of waiting on one chain; at the last
// block the lanes are folded back into one value with the byte-wise step. The braid table
// entry for byte i at position j of a word is that byte's contribution carried forward
// to the same word of the next block, computed here with carry-less arithmetic modulo the
// polynomial. Short runs and the ends of long ones go byte by byte through crcTable.
// Processors with a carry-less multiply take long runs through CrcFold instead.
#include "crypt/Crc32.h"
#include "crypt/CrcFold.h"

#include <string.h>

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "the braided CRC loads words in little-endian order"
#endif

namespace {

constexpr uint32_t kPolynomial = 0xEDB88320u;

// Word size follows the machine; fewer lanes where registers are scarce.
typedef uintptr_t Word;
constexpr int kWordBytes = sizeof(Word);
constexpr int kLanes = kWordBytes == 8 ? 6 : 4;
constexpr size_t kBlockBytes = size_t(kLanes) * kWordBytes;

uint32_t crcTable[256];                 // entry i: i run through eight byte-wise steps
uint32_t braidTable[kWordBytes][256];   // [position in word][byte value]

// Polynomials in the reflected form: bit 31 is x^0, bit 0 is x^31.
uint32_t multiplyModP(uint32_t a, uint32_t b) {
  uint32_t product = 0;
  for (uint32_t bit = 0x80000000u; bit != 0; bit >>= 1) {
    if (a & bit) product ^= b;
    b = (b & 1) ? (b >> 1) ^ kPolynomial : b >> 1;
  }
  return product;
}

// x^(8 * bytes) modulo the polynomial.
uint32_t shiftByBytes(uint32_t bytes) {
  uint32_t result = 0x80000000u;  // x^0
  uint32_t square = 0x00800000u;  // x^8
  for (; bytes != 0; bytes >>= 1) {
    if (bytes & 1) result = multiplyModP(square, result);
    square = multiplyModP(square, square);
  }
  return result;
}

inline uint32_t byteStep(uint32_t crc, uint8_t b) { return (crc >> 8) ^ crcTable[(crc ^ b) & 0xFF]; }

inline __attribute__((always_inline)) Word loadWord(const uint8_t* p) {
  Word w;
  memcpy(&w, p, sizeof(w));
  return w;
}

// The CRC of one word fed in with a zero running value.
inline __attribute__((always_inline)) uint32_t wordStep(Word data) {
#pragma GCC unroll 8
  for (int k = 0; k < kWordBytes; k++) data = (data >> 8) ^ crcTable[data & 0xFF];
  return static_cast<uint32_t>(data);
}

// One lane's value carried across a block: the sum of its bytes' braid entries. Bytes
// are taken from 32-bit halves, which the compiler extracts with fewer instructions.
inline __attribute__((always_inline)) uint32_t braidStep(Word w) {
  uint32_t crc = 0;
#pragma GCC unroll 2
  for (int half = 0; half < kWordBytes / 4; half++) {
    const uint32_t part = static_cast<uint32_t>(static_cast<uint64_t>(w) >> (32 * half));
    const uint32_t (*table)[256] = braidTable + 4 * half;
    crc ^= table[0][part & 0xFF] ^ table[1][(part >> 8) & 0xFF] ^ table[2][(part >> 16) & 0xFF] ^
           table[3][part >> 24];
  }
  return crc;
}

// Feeds whole blocks (blocks >= 1, p word-aligned) into crc.
uint32_t braidBlocks(uint32_t crc, const uint8_t* p, size_t blocks) {
  Word lane[kLanes] = {crc};
  while (--blocks != 0) {
    Word w[kLanes];
#pragma GCC unroll 8
    for (int k = 0; k < kLanes; k++) w[k] = lane[k] ^ loadWord(p + k * kWordBytes);
    p += kBlockBytes;
#pragma GCC unroll 8
    for (int k = 0; k < kLanes; k++) lane[k] = braidStep(w[k]);
  }
  // The last block folds the lanes into one value, word by word.
  crc = 0;
  for (int k = 0; k < kLanes; k++) crc = wordStep(lane[k] ^ loadWord(p + k * kWordBytes) ^ crc);
  return crc;
}

}  // namespace

void BuildCrcTable() {
  // Every pass asks for the tables; they never change once built. The braid table's last
  // entry is written last and is never 0.
  if (braidTable[kWordBytes - 1][255] != 0) return;
  for (uint32_t i = 0; i < 256; i++) {
    uint32_t c = i;
    for (int step = 0; step < 8; step++) c = (c & 1) ? (c >> 1) ^ kPolynomial : c >> 1;
    crcTable[i] = c;
  }
  // Byte j of a lane's word lies kBlockBytes - j bytes before the start of that lane's
  // word in the next block, where the lane value is added in: a factor x^(8 * that). The
  // further x^24 lifts the byte, read as a polynomial of degree 7, to the register's top.
  for (int j = 0; j < kWordBytes; j++) {
    const uint32_t shift = shiftByBytes(uint32_t(kBlockBytes) + 3 - j);
    for (uint32_t i = 0; i < 256; i++) braidTable[j][i] = multiplyModP(i << 24, shift);
  }
}

uint32_t UpdateCrc(uint32_t crc, const void* data, size_t count) {
  if (count >= 64 && CrcFoldAvailable()) {
    const size_t whole = count & ~size_t(15);
    crc = CrcFold(crc, static_cast<const uint8_t*>(data), whole);
    data = static_cast<const uint8_t*>(data) + whole;
    count -= whole;
  }
  return UpdateCrcByTable(crc, data, count);
}

uint32_t UpdateCrcByTable(uint32_t crc, const void* data, size_t count) {
  if (crcTable[1] == 0) BuildCrcTable();
  const uint8_t* p = static_cast<const uint8_t*>(data);
  for (; count > 0 && (reinterpret_cast<uintptr_t>(p) & (kWordBytes - 1)) != 0; count--) {
    crc = byteStep(crc, *p++);
  }
  const size_t blocks = count / kBlockBytes;
  if (blocks != 0) {
    crc = braidBlocks(crc, p, blocks);
    p += blocks * kBlockBytes;
    count -= blocks * kBlockBytes;
  }
  for (; count > 0; count--) crc = byteStep(crc, *p++);
  return crc;
}
