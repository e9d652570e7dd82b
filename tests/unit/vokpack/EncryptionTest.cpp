// The writer's encryption: the AES encryptor against FIPS-197 and SP 800-38A, and the
// layout of archives with encrypted data and encrypted headers, taken apart here with
// the module's cipher.
#include <gtest/gtest.h>

#include <string>

#include "AesEncryptor.h"
#include "ArchiveWriter.h"
#include "Encryption.h"
#include "TestDecoders.h"
#include "crypt/ArchiveCipher.h"
#include "crypt/Crc32.h"
#include "support/TestBytes.h"
#include "support/TestTimes.h"

using namespace vokpack;
using writertest::le16;
using writertest::le32;

namespace {

TimeValue someTime() {
  return timeValueOf(2022, 1, 2, 3, 4, 6);
}

Bytes writeOne(const WriterOptions& options, const std::vector<Entry>& entries) {
  ArchiveWriter writer(options);
  for (const Entry& e : entries) writer.add(e);
  MemoryVolumes out;
  const WriterError e = writer.write(out);
  EXPECT_FALSE(e) << e.message;
  return out.volumes.empty() ? Bytes() : out.volumes[0];
}

// Decrypts with the module's cipher, keyed the way the reader keys it.
Bytes decrypt(const std::string& password, const uint8_t* salt, bool keepInput, const uint8_t* data, size_t size) {
  Salt s;
  std::copy(salt, salt + 8, s.begin());
  const DerivedKey key = keyFor(password, s, keepInput);
  ArchiveCipher cipher;
  cipher.setKey(key.key, key.iv);
  Bytes out(data, data + size);
  cipher.decryptBlocks(out.data(), out.size());
  return out;
}

}  // namespace

TEST(AesEncryptor, Fips197AndSp80038aVectors) {
  const Bytes key = hexBytes("000102030405060708090a0b0c0d0e0f");
  const uint8_t zero[16] = {};
  Bytes block = hexBytes("00112233445566778899aabbccddeeff");
  AesCbcEncryptor(key.data(), zero).encrypt(block.data(), 1);
  EXPECT_EQ(block, hexBytes("69c4e0d86a7b0430d8cdb78070b4c55a"));

  const Bytes spKey = hexBytes("2b7e151628aed2a6abf7158809cf4f3c"), iv = hexBytes("000102030405060708090a0b0c0d0e0f");
  Bytes data = hexBytes(
      "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
      "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710");
  AesCbcEncryptor encryptor(spKey.data(), iv.data());
  encryptor.encrypt(data.data(), 1);  // the chain carries over to the second call
  encryptor.encrypt(data.data() + 16, 3);
  EXPECT_EQ(data, hexBytes("7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
                      "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7"));
}

TEST(AesEncryptor, ModuleDecryptsWhatItEncrypts) {
  const Bytes key = randomBytes(16, 1), iv = randomBytes(16, 2);
  const Bytes plain = randomBytes(16 * 1000, 3);
  Bytes data = plain;
  AesCbcEncryptor(key.data(), iv.data()).encrypt(data.data(), data.size() / 16);
  ArchiveCipher cipher;
  cipher.setKey(key.data(), iv.data());
  cipher.decryptBlocks(data.data(), data.size());
  EXPECT_EQ(data, plain);
}

TEST(WriterEncryption, PasswordsTheModuleCannotTakeAreRefused) {
  EXPECT_FALSE(checkPassword("pass word"));
  EXPECT_FALSE(checkPassword(std::string(127, 'x')));
  EXPECT_TRUE(checkPassword(""));
  EXPECT_TRUE(checkPassword(std::string(128, 'x')));
  EXPECT_TRUE(checkPassword(std::string("a\0b", 3)));
  EXPECT_TRUE(checkPassword("\xC3"));  // cut UTF-8 sequence

  MemoryVolumes out;
  WriterOptions headersOnly;
  headersOnly.encryptHeaders = true;
  EXPECT_EQ(ArchiveWriter(headersOnly).write(out).kind, WriterError::kUsage);
  WriterOptions badVersion;
  badVersion.password = "x";
  badVersion.needVersion = 30;
  EXPECT_EQ(ArchiveWriter(badVersion).write(out).kind, WriterError::kUsage);
}

// Plain headers, encrypted data: salt flag and field, data padded to 16, the CRC of the
// plain data, a different salt for every entry.
TEST(WriterEncryption, EncryptedDataLayout) {
  WriterOptions options;
  options.password = "pw";
  const Bytes a = randomBytes(33, 4), b = randomBytes(32, 5);
  const Bytes archive = writeOne(options, {memoryFile("a", a, someTime()), memoryFile("b", b, someTime()),
                                           memoryFolder("f", someTime())});
  const auto blocks = writertest::walkArchive(archive);
  ASSERT_EQ(blocks.size(), 5u);
  Bytes salts[2];
  for (int i = 0; i < 2; i++) {
    const auto& blk = blocks[1 + i];
    const Bytes& plain = i == 0 ? a : b;
    EXPECT_EQ(blk.flags & (kFileEncrypted | kFileSalt), kFileEncrypted | kFileSalt);
    EXPECT_EQ(blk.packedSize, paddedSize(plain.size()));
    EXPECT_EQ(blk.unpackedSize, plain.size());
    EXPECT_EQ(blk.dataCrc, Crc32Of(plain.data(), plain.size()));
    EXPECT_EQ(blk.header[24], 29);
    salts[i].assign(blk.header.begin() + 33, blk.header.begin() + 41);  // after the 1-byte name
    Bytes data = decrypt("pw", salts[i].data(), false, blk.data.data(), blk.data.size());
    EXPECT_EQ(Bytes(data.begin(), data.begin() + plain.size()), plain);
  }
  EXPECT_NE(salts[0], salts[1]);
  EXPECT_EQ(blocks[3].flags & kFileEncrypted, 0) << "folders carry no data to encrypt";
}

// Encrypted headers: the main block plain with flag 0x0080 and the cryptVersion byte;
// every later block a salt and its header padded to 16 and encrypted; the next block
// right after the padding and the packed data.
TEST(WriterEncryption, EncryptedHeadersLayout) {
  for (uint8_t version : {29, 36}) {
    WriterOptions options;
    options.password = "pw";
    options.encryptHeaders = true;
    options.needVersion = version;
    const Bytes data = randomBytes(100, 6);
    const Bytes archive = writeOne(options, {memoryFile("name.txt", data, someTime())});
    ASSERT_GE(archive.size(), 21u);
    EXPECT_EQ(archive[9], 0x73);
    EXPECT_EQ(le16(archive, 10), kMainEncryptedHeaders | kMainCryptVersion);
    EXPECT_EQ(le16(archive, 12), 14);
    EXPECT_EQ(archive[20], version);

    std::vector<uint8_t> types;
    size_t pos = 21;
    while (pos < archive.size()) {
      const uint8_t* salt = archive.data() + pos;
      const Bytes first = decrypt("pw", salt, version >= 36, archive.data() + pos + 8, 16);
      const size_t hdrSize = le16(first, 5);
      ASSERT_GE(hdrSize, 7u);
      const size_t sealed = paddedSize(hdrSize);
      ASSERT_LE(pos + 8 + sealed, archive.size());
      const Bytes header = decrypt("pw", salt, version >= 36, archive.data() + pos + 8, sealed);
      EXPECT_EQ(uint16_t(Crc32Of(header.data() + 2, hdrSize - 2)), le16(header, 0));
      EXPECT_EQ(Bytes(header.begin() + hdrSize, header.end()), Bytes(sealed - hdrSize, 0)) << "zero padding";
      types.push_back(header[2]);
      size_t next = pos + 8 + sealed;
      if (header[2] == kBlockFile) {
        EXPECT_EQ(header[24], version);
        next += le32(header, 7);
      }
      pos = next;
    }
    EXPECT_EQ(pos, archive.size());
    EXPECT_EQ(types, (std::vector<uint8_t>{kBlockFile, kBlockEnd}));
    EXPECT_EQ(std::search(archive.begin(), archive.end(), data.begin(), data.begin() + 16), archive.end());
  }
}
