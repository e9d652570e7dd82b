// AES-128 decryption: FIPS-197 known answers for the cipher and the key expansion, the
// SP 800-38A CBC vectors, and the chain carried across calls of the archive cipher, on
// the table path and on the processor's AES instructions; and both paths against each
// other on every group size and split of the accelerated loop.
#include <gtest/gtest.h>

#include <random>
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

// Runs each test once on the table path and once with the processor's AES instructions
// (when this machine has them).
class AesPaths : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    if (GetParam() && !accelerationPresent()) GTEST_SKIP() << "no AES instructions here";
    AesAllowAcceleration(GetParam());
  }
  void TearDown() override { AesAllowAcceleration(true); }
  static bool accelerationPresent() {
    AesAllowAcceleration(true);
    return AesAccelerated();
  }
};

TEST_P(AesPaths, Fips197BlockDecryption) {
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

TEST_P(AesPaths, Sp80038aCbcDecryption) {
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

TEST_P(AesPaths, DecryptBlocksTakesWholeBlocksAndContinuesTheChain) {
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

INSTANTIATE_TEST_SUITE_P(Cipher, AesPaths, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "Accelerated" : "Tables");
                         });

Bytes randomBytes(size_t n, uint32_t seed) {
  std::mt19937 random(seed);
  Bytes out(n);
  for (auto& b : out) b = uint8_t(random());
  return out;
}

// Decrypts data on one path in calls of the given block counts, at data + offset (the
// bytes around the blocks must stay as they were). Returns the whole buffer and the chain.
Bytes decryptInCalls(bool accelerated, const Bytes& key, const Bytes& iv, Bytes data, size_t offset,
                     const std::vector<size_t>& calls, Bytes& chain) {
  AesAllowAcceleration(accelerated);
  AesDecryptKey schedule;
  AesPrepareDecryptKey(key.data(), schedule);
  chain = iv;
  size_t at = offset;
  for (size_t blocks : calls) {
    AesDecryptCbc(schedule, chain.data(), data.data() + at, blocks);
    at += 16 * blocks;
  }
  AesAllowAcceleration(true);
  return data;
}

TEST(Aes, InstructionsAndTablesAgreeOnEveryGroupAndRemainder) {
  AesAllowAcceleration(true);
  if (!AesAccelerated()) GTEST_SKIP() << "no AES instructions here";
  const Bytes key = randomBytes(16, 1), iv = randomBytes(16, 2);
  // Block counts around the eight-block groups of the accelerated loop (odd remainders,
  // whole groups, a group plus one), and splits that start a call in mid-group.
  const std::vector<std::vector<size_t>> splits = {
      {1}, {3}, {7}, {8}, {9}, {15}, {16}, {17}, {63}, {100},
      {1, 8}, {5, 11, 3}, {8, 8, 1}, {7, 1, 9}, {0, 13, 0, 2}, {1, 1, 1, 1, 1, 1, 1, 1, 1},
  };
  for (const auto& calls : splits) {
    size_t blocks = 0;
    for (size_t n : calls) blocks += n;
    for (size_t offset : {0, 1, 7}) {  // the data need not be aligned
      const Bytes data = randomBytes(16 * blocks + offset + 5, uint32_t(blocks + 31 * offset));
      Bytes tableChain, fastChain;
      const Bytes byTables = decryptInCalls(false, key, iv, data, offset, calls, tableChain);
      const Bytes byInstructions = decryptInCalls(true, key, iv, data, offset, calls, fastChain);
      ASSERT_EQ(byInstructions, byTables) << blocks << " blocks at offset " << offset;
      ASSERT_EQ(fastChain, tableChain);
      ASSERT_EQ(fastChain, Bytes(data.begin() + offset + 16 * (blocks - 1), data.begin() + offset + 16 * blocks));
      ASSERT_EQ(Bytes(byTables.begin(), byTables.begin() + offset), Bytes(data.begin(), data.begin() + offset));
      ASSERT_EQ(Bytes(byTables.end() - 5, byTables.end()), Bytes(data.end() - 5, data.end()));
    }
  }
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
