// Forward AES-128. encryptTable[r][x] is column r of MixColumns applied to S(x): row k
// of the word holds M[k][r] * S(x) with M = 02 03 01 01 / 01 02 03 01 / 01 01 02 03 /
// 03 01 01 02; words pack a column with row 0 in the low byte. ShiftRows takes row r of
// output column c from input column c + r.
#include "AesEncryptor.h"

#include <string.h>

#include "base/Types.h"
#include "crypt/Aes.h"

namespace vokpack {

namespace {

struct EncryptTables {
  uint32_t t[4][256];
  EncryptTables() {
    const uint8_t* sbox = AesSbox();
    for (int x = 0; x < 256; x++) {
      const uint8_t s = sbox[x];
      const uint8_t s2 = uint8_t((s << 1) ^ ((s & 0x80) ? 0x1B : 0));
      const uint32_t column = uint32_t(s2) | uint32_t(s) << 8 | uint32_t(s) << 16 | uint32_t(s2 ^ s) << 24;
      for (int r = 0; r < 4; r++) t[r][x] = r == 0 ? column : (column << (8 * r)) | (column >> (32 - 8 * r));
    }
  }
};

const EncryptTables& tables() {
  static const EncryptTables instance;
  return instance;
}

inline uint32_t load32(const uint8_t* p) {
  uint32_t v;
  memcpy(&v, p, 4);
  return v;
}
inline void store32(uint8_t* p, uint32_t v) { memcpy(p, &v, 4); }

}  // namespace

AesCbcEncryptor::AesCbcEncryptor(const uint8_t key[16], const uint8_t iv[16]) {
  AesExpandKey(key, roundKeys_);
  memcpy(chain_, iv, 16);
}

AesCbcEncryptor::~AesCbcEncryptor() {
  secureWipe(roundKeys_, sizeof roundKeys_);
  secureWipe(chain_, sizeof chain_);
}

#define FWD_COLUMN(T, a, b, c, d) \
  (T[0][(a) & 0xFF] ^ T[1][((b) >> 8) & 0xFF] ^ T[2][((c) >> 16) & 0xFF] ^ T[3][(d) >> 24])
#define FWD_LAST(S, a, b, c, d)                                                          \
  (uint32_t(S[(a) & 0xFF]) | uint32_t(S[((b) >> 8) & 0xFF]) << 8 | uint32_t(S[((c) >> 16) & 0xFF]) << 16 | \
   uint32_t(S[(d) >> 24]) << 24)

void AesCbcEncryptor::encrypt(uint8_t* data, size_t blocks) {
  const uint32_t (*T)[256] = tables().t;
  const uint8_t* S = AesSbox();
  const uint32_t* rk = roundKeys_;
  uint32_t v0 = load32(chain_), v1 = load32(chain_ + 4), v2 = load32(chain_ + 8), v3 = load32(chain_ + 12);
  for (; blocks > 0; blocks--, data += 16) {
    uint32_t s0 = load32(data) ^ v0 ^ rk[0], s1 = load32(data + 4) ^ v1 ^ rk[1];
    uint32_t s2 = load32(data + 8) ^ v2 ^ rk[2], s3 = load32(data + 12) ^ v3 ^ rk[3];
    for (int round = 1; round < 10; round++) {
      const uint32_t* k = rk + 4 * round;
      const uint32_t t0 = FWD_COLUMN(T, s0, s1, s2, s3) ^ k[0];
      const uint32_t t1 = FWD_COLUMN(T, s1, s2, s3, s0) ^ k[1];
      const uint32_t t2 = FWD_COLUMN(T, s2, s3, s0, s1) ^ k[2];
      const uint32_t t3 = FWD_COLUMN(T, s3, s0, s1, s2) ^ k[3];
      s0 = t0, s1 = t1, s2 = t2, s3 = t3;
    }
    const uint32_t* k = rk + 40;
    v0 = FWD_LAST(S, s0, s1, s2, s3) ^ k[0];
    v1 = FWD_LAST(S, s1, s2, s3, s0) ^ k[1];
    v2 = FWD_LAST(S, s2, s3, s0, s1) ^ k[2];
    v3 = FWD_LAST(S, s3, s0, s1, s2) ^ k[3];
    store32(data, v0);
    store32(data + 4, v1);
    store32(data + 8, v2);
    store32(data + 12, v3);
  }
  store32(chain_, v0);
  store32(chain_ + 4, v1);
  store32(chain_ + 8, v2);
  store32(chain_ + 12, v3);
}

#undef FWD_COLUMN
#undef FWD_LAST

}  // namespace vokpack
