// AES-128 decryption: FIPS-197 known answers for the cipher and the key expansion, the
// SP 800-38A CBC vectors, and the chain carried across calls of the archive cipher.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "crypt/Aes.h"
#include "crypt/ArchiveCipher.h"
#include "support/TestBytes.h"

namespace {

typedef std::vector<uint8_t> Bytes;

const Bytes kSpKey = hexBytes("2b7e151628aed2a6abf7158809cf4f3c");
const Bytes kSpIv = hexBytes("000102030405060708090a0b0c0d0e0f");
const Bytes kSpCipher = hexBytes(
    "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
    "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7");
const Bytes kSpPlain = hexBytes(
    "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
    "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710");

Bytes decryptOneBlock(const Bytes& key, const Bytes& block) {
  AesDecryptKey schedule;
  AesPrepareDecryptKey(key.data(), schedule);
  uint8_t chain[16] = {};  // a zero chain makes CBC the bare cipher
  Bytes out = block;
  AesDecryptCbc(schedule, chain, out.data(), 1);
  EXPECT_EQ(Bytes(chain, chain + 16), block) << "the chain holds the last ciphertext block";
  return out;
}

TEST(Aes, Fips197BlockDecryption) {
  // Appendix B and Appendix C.1.
  EXPECT_EQ(decryptOneBlock(kSpKey, hexBytes("3925841d02dc09fbdc118597196a0b32")), hexBytes("3243f6a8885a308d313198a2e0370734"));
  EXPECT_EQ(decryptOneBlock(hexBytes("000102030405060708090a0b0c0d0e0f"), hexBytes("69c4e0d86a7b0430d8cdb78070b4c55a")),
            hexBytes("00112233445566778899aabbccddeeff"));
}

TEST(Aes, Fips197KeyExpansionAndSbox) {
  uint32_t w[44];
  AesExpandKey(kSpKey.data(), w);
  // Appendix A.1: w[4] = a0fafe17, w[43] = b6630ca6 (bytes in column order).
  const Bytes w4(reinterpret_cast<uint8_t*>(w + 4), reinterpret_cast<uint8_t*>(w + 5));
  const Bytes last(reinterpret_cast<uint8_t*>(w + 40), reinterpret_cast<uint8_t*>(w + 44));
  EXPECT_EQ(w4, hexBytes("a0fafe17"));
  EXPECT_EQ(last, hexBytes("d014f9a8c9ee2589e13f0cc8b6630ca6"));
  EXPECT_EQ(AesSbox()[0x00], 0x63);
  EXPECT_EQ(AesSbox()[0x53], 0xED);
  for (int x = 0; x < 256; x++) ASSERT_EQ(AesInverseSbox()[AesSbox()[x]], x);
}

TEST(Aes, Sp80038aCbcDecryption) {
  AesDecryptKey schedule;
  AesPrepareDecryptKey(kSpKey.data(), schedule);
  for (size_t firstCall : {0, 1, 2, 4}) {  // blocks in the first call; the rest in a second
    Bytes data = kSpCipher;
    Bytes chain = kSpIv;
    AesDecryptCbc(schedule, chain.data(), data.data(), firstCall);
    AesDecryptCbc(schedule, chain.data(), data.data() + 16 * firstCall, 4 - firstCall);
    EXPECT_EQ(data, kSpPlain) << firstCall;
    EXPECT_EQ(chain, Bytes(kSpCipher.end() - 16, kSpCipher.end()));
  }
}

TEST(ArchiveCipher, DecryptBlocksTakesWholeBlocksAndContinuesTheChain) {
  ArchiveCipher cipher;
  cipher.setKey(kSpKey.data(), kSpIv.data());
  Bytes data = kSpCipher;
  // 20 bytes: one block done, 4 bytes left as they were.
  EXPECT_EQ(cipher.decryptBlocks(data.data(), 20), 16u);
  EXPECT_EQ(Bytes(data.begin(), data.begin() + 16), Bytes(kSpPlain.begin(), kSpPlain.begin() + 16));
  EXPECT_EQ(Bytes(data.begin() + 16, data.begin() + 20), Bytes(kSpCipher.begin() + 16, kSpCipher.begin() + 20));
  // The next call starts at the 16th byte and continues the same CBC stream.
  EXPECT_EQ(cipher.decryptBlocks(data.data() + 16, 48), 48u);
  EXPECT_EQ(data, kSpPlain);
  EXPECT_EQ(cipher.decryptBlocks(data.data(), 15), 0u);
  EXPECT_EQ(data, kSpPlain);
}

TEST(ArchiveCipher, NothingChangesWithoutAKey) {
  ArchiveCipher cipher;
  cipher.setPasswordKey("", nullptr, true, false);      // empty password
  cipher.setPasswordKey("secret", nullptr, false, true);  // an older version: skipped
  Bytes data = kSpCipher;
  EXPECT_EQ(cipher.decryptBlocks(data.data(), data.size()), 64u);
  EXPECT_EQ(data, kSpCipher);
}

}  // namespace
