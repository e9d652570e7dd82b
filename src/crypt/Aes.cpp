// AES-128 decryption: tables, key schedule and the table-driven CBC loop (the hot loop of
// encrypted extraction on processors without AES instructions, kept here with its
// tables; the others take AesAccelerated.cpp with the same schedule).
//
// Words pack a 4-byte column with row 0 in the low byte, the order of the bytes in
// memory on a little-endian machine. decryptTable[r][x] is column r of InvMixColumns
// applied to InvSubBytes(x): row k of the word holds M[k][r] * InvS(x) with
//   M = 0E 0B 0D 09 / 09 0E 0B 0D / 0D 09 0E 0B / 0B 0D 09 0E,
// so table r is table 0 rotated left by 8r bits. One inverse round of the equivalent
// inverse cipher is then four look-ups per column plus the round key; InvShiftRows is
// the choice of source column for each row.
#include "crypt/Aes.h"

#include <string.h>

#include "crypt/AesAccelerated.h"

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "columns are loaded as little-endian words"
#endif

namespace {

uint8_t sbox[256];
uint8_t inverseSbox[256];
uint32_t decryptTable[4][256];
bool useAccelerated = AesAcceleratedAvailable();

inline uint8_t xtime(uint8_t a) { return uint8_t((a << 1) ^ ((a & 0x80) ? 0x1B : 0)); }

uint8_t multiply(uint8_t a, uint8_t b) {
  uint8_t product = 0;
  for (; b != 0; b >>= 1, a = xtime(a))
    if (b & 1) product ^= a;
  return product;
}

inline uint8_t rotl8(uint8_t v, int n) { return uint8_t((v << n) | (v >> (8 - n))); }
inline uint32_t rotl32(uint32_t v, int n) { return (v << n) | (v >> (32 - n)); }

inline uint32_t load32(const uint8_t* p) {
  uint32_t v;
  memcpy(&v, p, 4);
  return v;
}
inline void store32(uint8_t* p, uint32_t v) { memcpy(p, &v, 4); }

// The multiplicative inverse through powers of the generator 3; the affine map follows.
void buildSboxes() {
  uint8_t power[255], logarithm[256] = {};
  uint8_t x = 1;
  for (int i = 0; i < 255; i++) {
    power[i] = x;
    logarithm[x] = uint8_t(i);
    x = uint8_t(x ^ xtime(x));
  }
  for (int a = 0; a < 256; a++) {
    const uint8_t inverse = a == 0 ? 0 : power[(255 - logarithm[a]) % 255];
    const uint8_t s = inverse ^ rotl8(inverse, 1) ^ rotl8(inverse, 2) ^ rotl8(inverse, 3) ^ rotl8(inverse, 4) ^ 0x63;
    sbox[a] = s;
    inverseSbox[s] = uint8_t(a);
  }
}

uint32_t invMixColumn(uint32_t column) {
  return decryptTable[0][sbox[column & 0xFF]] ^ decryptTable[1][sbox[(column >> 8) & 0xFF]] ^
         decryptTable[2][sbox[(column >> 16) & 0xFF]] ^ decryptTable[3][sbox[column >> 24]];
}

}  // namespace

void AesBuildTables() {
  if (sbox[0] != 0) return;
  buildSboxes();
  for (int x = 0; x < 256; x++) {
    const uint8_t s = inverseSbox[x];
    const uint32_t column = uint32_t(multiply(s, 0x0E)) | uint32_t(multiply(s, 0x09)) << 8 |
                            uint32_t(multiply(s, 0x0D)) << 16 | uint32_t(multiply(s, 0x0B)) << 24;
    for (int r = 0; r < 4; r++) decryptTable[r][x] = r == 0 ? column : rotl32(column, 8 * r);
  }
}

const uint8_t* AesSbox() {
  AesBuildTables();
  return sbox;
}

const uint8_t* AesInverseSbox() {
  AesBuildTables();
  return inverseSbox;
}

void AesExpandKey(const uint8_t key[16], uint32_t w[44]) {
  AesBuildTables();
  for (int i = 0; i < 4; i++) w[i] = load32(key + 4 * i);
  uint8_t roundConstant = 1;
  for (int i = 4; i < 44; i++) {
    uint32_t t = w[i - 1];
    if (i % 4 == 0) {
      t = (t >> 8) | (t << 24);  // RotWord
      t = uint32_t(sbox[t & 0xFF]) | uint32_t(sbox[(t >> 8) & 0xFF]) << 8 |
          uint32_t(sbox[(t >> 16) & 0xFF]) << 16 | uint32_t(sbox[t >> 24]) << 24;
      t ^= roundConstant;
      roundConstant = xtime(roundConstant);
    }
    w[i] = w[i - 4] ^ t;
  }
}

void AesPrepareDecryptKey(const uint8_t key[16], AesDecryptKey& out) {
  uint32_t w[44];
  AesExpandKey(key, w);
  for (int round = 0; round <= kAesRounds; round++) {
    const uint32_t* from = w + 4 * (kAesRounds - round);
    const bool middle = round != 0 && round != kAesRounds;
    for (int c = 0; c < 4; c++) out.words[4 * round + c] = middle ? invMixColumn(from[c]) : from[c];
  }
  secureWipe(w, sizeof w);
}

#define INV_COLUMN(T, a, b, c, d) \
  (T[0][(a) & 0xFF] ^ T[1][((b) >> 8) & 0xFF] ^ T[2][((c) >> 16) & 0xFF] ^ T[3][(d) >> 24])
#define INV_LAST(a, b, c, d)                                                    \
  (uint32_t(inverseSbox[(a) & 0xFF]) | uint32_t(inverseSbox[((b) >> 8) & 0xFF]) << 8 | \
   uint32_t(inverseSbox[((c) >> 16) & 0xFF]) << 16 | uint32_t(inverseSbox[(d) >> 24]) << 24)

void AesDecryptCbc(const AesDecryptKey& key, uint8_t chain[16], uint8_t* data, size_t blocks) {
  if (useAccelerated) return AesDecryptCbcAccelerated(key.words, chain, data, blocks);
  const uint32_t (*T)[256] = decryptTable;
  const uint32_t* rk = key.words;
  uint32_t v0 = load32(chain), v1 = load32(chain + 4), v2 = load32(chain + 8), v3 = load32(chain + 12);
  for (; blocks > 0; blocks--, data += 16) {
    const uint32_t c0 = load32(data), c1 = load32(data + 4), c2 = load32(data + 8), c3 = load32(data + 12);
    uint32_t s0 = c0 ^ rk[0], s1 = c1 ^ rk[1], s2 = c2 ^ rk[2], s3 = c3 ^ rk[3];
    for (int round = 1; round < kAesRounds; round++) {
      const uint32_t* k = rk + 4 * round;
      const uint32_t t0 = INV_COLUMN(T, s0, s3, s2, s1) ^ k[0];
      const uint32_t t1 = INV_COLUMN(T, s1, s0, s3, s2) ^ k[1];
      const uint32_t t2 = INV_COLUMN(T, s2, s1, s0, s3) ^ k[2];
      const uint32_t t3 = INV_COLUMN(T, s3, s2, s1, s0) ^ k[3];
      s0 = t0, s1 = t1, s2 = t2, s3 = t3;
    }
    const uint32_t* k = rk + 4 * kAesRounds;
    store32(data, INV_LAST(s0, s3, s2, s1) ^ k[0] ^ v0);
    store32(data + 4, INV_LAST(s1, s0, s3, s2) ^ k[1] ^ v1);
    store32(data + 8, INV_LAST(s2, s1, s0, s3) ^ k[2] ^ v2);
    store32(data + 12, INV_LAST(s3, s2, s1, s0) ^ k[3] ^ v3);
    v0 = c0, v1 = c1, v2 = c2, v3 = c3;
  }
  store32(chain, v0);
  store32(chain + 4, v1);
  store32(chain + 8, v2);
  store32(chain + 12, v3);
}

#undef INV_COLUMN
#undef INV_LAST

bool AesAccelerated() { return useAccelerated; }

void AesAllowAcceleration(bool allow) { useAccelerated = allow && AesAcceleratedAvailable(); }
