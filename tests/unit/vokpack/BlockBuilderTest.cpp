// Byte layouts of the blocks the builder makes, valid and deliberately broken.
#include <gtest/gtest.h>

#include "BlockBuilder.h"
#include "TestDecoders.h"
#include "crypt/Crc32.h"

using namespace vokpack;
using writertest::le16;
using writertest::le32;

namespace {

bool crcCovers(const Bytes& block, size_t end) { return uint16_t(Crc32Of(block.data() + 2, end - 2)) == le16(block, 0); }

}  // namespace

TEST(BlockBuilder, MainBlockWithoutFlagsIsThirteenBytesCheckedOverElevenBytes) {
  // CRC-32 of 73 00 00 0D 00 00 00 00 00 00 00 is 0x974290CF; the low half is stored.
  const Bytes expected{0xCF, 0x90, 0x73, 0x00, 0x00, 0x0D, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
  EXPECT_EQ(buildMainBlock(MainBlock{}), expected);
}

TEST(BlockBuilder, MainBlockCryptVersionByteAndItsFlag) {
  MainBlock block;
  block.flags = kMainEncryptedHeaders;
  block.cryptVersion = 36;
  Bytes b = buildMainBlock(block);
  ASSERT_EQ(b.size(), 14u);
  EXPECT_EQ(le16(b, 3), kMainEncryptedHeaders | kMainCryptVersion);
  EXPECT_EQ(b[13], 36);
  EXPECT_TRUE(crcCovers(b, 14));

  block.raw.exactFlags = true;  // the byte is there, the flag says it is not
  b = buildMainBlock(block);
  EXPECT_EQ(le16(b, 3), kMainEncryptedHeaders);
  EXPECT_EQ(le16(b, 5), 14);
}

TEST(BlockBuilder, OldStyleCommentFlagLimitsTheMainCrcToThirteenBytes) {
  MainBlock block;
  block.flags = kMainOldComment;
  block.trailing = {1, 2, 3, 4, 5, 6, 7, 8};
  const Bytes b = buildMainBlock(block);
  EXPECT_EQ(le16(b, 5), 21);
  EXPECT_TRUE(crcCovers(b, 13));
  EXPECT_FALSE(crcCovers(b, 21));
}

TEST(BlockBuilder, RawOverridesBreakTheBlockAsAsked) {
  MainBlock block;
  block.raw.hdrCrc = 0x1234;
  EXPECT_EQ(le16(buildMainBlock(block), 0), 0x1234);

  block = MainBlock{};
  block.raw.hdrSize = 5;
  Bytes b = buildMainBlock(block);
  EXPECT_EQ(le16(b, 5), 5);
  EXPECT_EQ(b.size(), 13u);  // the fields are still written
  EXPECT_TRUE(crcCovers(b, 5));

  FileBlock file;
  file.name = bytesOf("a");
  file.data = {9, 9, 9};
  file.packedSize = 3;
  file.raw.cutTo = 20;
  EXPECT_EQ(buildFileBlock(file).size(), 20u);
}

TEST(BlockBuilder, FileBlockFieldsSitAtTheirOffsets) {
  FileBlock f;
  f.flags = kFileSolid;
  f.packedSize = 0x0000000500000003ull;
  f.unpackedSize = 0x0000000700000004ull;
  f.hostSystem = 3;
  f.dataCrc = 0xA1B2C3D4;
  f.dosTime = 0x5A8C6B21;
  f.needVersion = 29;
  f.packMethod = 0x33;
  f.attributes = 0x81A4;
  f.largeSizes = true;
  f.name = bytesOf("dir\\f.txt");
  f.salt = std::array<uint8_t, 8>{1, 2, 3, 4, 5, 6, 7, 8};
  f.extTimes = Bytes{0x00, 0x80};
  f.data = {0xEE, 0xEE, 0xEE};
  const Bytes b = buildFileBlock(f);
  const size_t hdr = 32 + 8 + 9 + 8 + 2;
  ASSERT_EQ(b.size(), hdr + 3);
  EXPECT_EQ(b[2], kBlockFile);
  EXPECT_EQ(le16(b, 3), kBlockHasData | kFileSolid | kFileLargeSizes | kFileSalt | kFileExtTimes);
  EXPECT_EQ(le16(b, 5), hdr);
  EXPECT_EQ(le32(b, 7), 3u);
  EXPECT_EQ(le32(b, 11), 4u);
  EXPECT_EQ(b[15], 3);
  EXPECT_EQ(le32(b, 16), 0xA1B2C3D4u);
  EXPECT_EQ(le32(b, 20), 0x5A8C6B21u);
  EXPECT_EQ(b[24], 29);
  EXPECT_EQ(b[25], 0x33);
  EXPECT_EQ(le16(b, 26), 9);
  EXPECT_EQ(le32(b, 28), 0x81A4u);
  EXPECT_EQ(le32(b, 32), 5u);
  EXPECT_EQ(le32(b, 36), 7u);
  EXPECT_EQ(std::string(b.begin() + 40, b.begin() + 49), "dir\\f.txt");
  EXPECT_EQ(b[49], 1);
  EXPECT_EQ(b[56], 8);
  EXPECT_EQ(le16(b, 57), 0x8000);
  EXPECT_EQ(b[hdr], 0xEE);
  EXPECT_TRUE(crcCovers(b, hdr));
}

TEST(BlockBuilder, ServiceBlockExtraDataFillsTheRestOfTheHeader) {
  FileBlock s;
  s.blockType = kBlockService;
  s.name = bytesOf("STM");
  s.extraData = bytesOf(":stream:$DATA");
  s.salt = std::array<uint8_t, 8>{};
  const Bytes b = buildFileBlock(s);
  // The reader takes hdrSize - nameLength - 32, less 8 for the salt, as extraData.
  EXPECT_EQ(le16(b, 5) - le16(b, 26) - 32 - 8, int(s.extraData.size()));
  EXPECT_EQ(std::string(b.begin() + 35, b.begin() + 35 + 13), ":stream:$DATA");
}

TEST(BlockBuilder, OldStyleFileCommentIsLeftOutOfTheCrc) {
  FileBlock f;
  f.flags = kFileOldComment;
  f.name = bytesOf("x");
  f.trailing = {1, 2, 3};
  const Bytes b = buildFileBlock(f);
  EXPECT_EQ(le16(b, 5), 36);
  EXPECT_TRUE(crcCovers(b, 33));
}

TEST(BlockBuilder, FlagsCanContradictTheFields) {
  FileBlock f;
  f.name = bytesOf("x");
  f.flags = kBlockHasData | kFileLargeSizes;  // says 64-bit sizes, has none
  f.raw.exactFlags = true;
  const Bytes b = buildFileBlock(f);
  EXPECT_EQ(le16(b, 3), kBlockHasData | kFileLargeSizes);
  EXPECT_EQ(b.size(), 33u);
}

TEST(BlockBuilder, UnicodePartExampleFromACopyRun) {
  // A ten-character name, a zero byte and the part 01 C0 08: nameLength 14.
  FileBlock f;
  f.flags = kFileUnicodeName;
  f.name = bytesOf("abcdefghij");
  f.name.push_back(0);
  f.name.insert(f.name.end(), {0x01, 0xC0, 0x08});
  const Bytes b = buildFileBlock(f);
  EXPECT_EQ(le16(b, 26), 14);
  EXPECT_EQ(writertest::decodeUnicodePart(bytesOf("abcdefghij"), {0x01, 0xC0, 0x08}), u"abcdefghij");
}

TEST(BlockBuilder, ExtendedTimesLayout) {
  struct Case {
    const char* what;
    ExtTimes times;
    Bytes expected;
  };
  ExtTimes oneByte;
  oneByte.modified = ExtTime{true, 0, false, 1, 0x123456};
  ExtTimes noFraction;
  noFraction.modified = ExtTime{true, 0, false, 0, 0x123456};
  ExtTimes oddSecond;
  oddSecond.modified = ExtTime{true, 0, true, 0, 0};
  ExtTimes threeBytes;
  threeBytes.modified = ExtTime{true, 0, false, 3, 0x123456};
  ExtTimes twoBytes;
  twoBytes.modified = ExtTime{true, 0, false, 2, 0x123456};
  ExtTimes created;
  created.modified = ExtTime{true, 0, false, 0, 0};
  created.created = ExtTime{true, 0x11223344, true, 1, 0xAB0000};
  ExtTimes archivedOnly;
  archivedOnly.archived = ExtTime{true, 0x55667788, false, 0, 0};
  const Case cases[] = {
      {"one fraction byte holds bits 16-23", oneByte, {0x00, 0x90, 0x12}},
      {"no fraction byte", noFraction, {0x00, 0x80}},
      {"one more second", oddSecond, {0x00, 0xC0}},
      {"three bytes, lowest first", threeBytes, {0x00, 0xB0, 0x56, 0x34, 0x12}},
      {"two bytes hold bits 8-23", twoBytes, {0x00, 0xA0, 0x34, 0x12}},
      {"creation time has its own date-time", created, {0x00, 0x8D, 0x44, 0x33, 0x22, 0x11, 0xAB}},
      {"archiving time alone", archivedOnly, {0x08, 0x00, 0x88, 0x77, 0x66, 0x55}},
  };
  for (const Case& c : cases) EXPECT_EQ(encodeExtTimes(c.times), c.expected) << c.what;
}

TEST(BlockBuilder, EndBlockFieldsInOrder) {
  EndBlock plain;
  EXPECT_EQ(buildEndBlock(plain).size(), 7u);

  EndBlock full;
  full.flags = kEndNextVolume;
  full.archiveCrc = 0xDEADBEEF;
  full.volumeNumber = 0x0102;
  full.zeroTail = true;
  const Bytes b = buildEndBlock(full);
  ASSERT_EQ(b.size(), 7u + 4 + 2 + 7);
  EXPECT_EQ(le16(b, 3), kEndNextVolume | kEndArchiveCrc | kEndVolumeNumber | kEndReservedTail);
  EXPECT_EQ(le32(b, 7), 0xDEADBEEFu);
  EXPECT_EQ(le16(b, 11), 0x0102);
  EXPECT_EQ(Bytes(b.begin() + 13, b.end()), Bytes(7, 0));
  EXPECT_TRUE(crcCovers(b, b.size()));
}

TEST(BlockBuilder, GenericBlockCarriesDataSize) {
  GenericBlock g;
  g.blockType = 0x77;
  g.flags = kBlockHasData;
  g.data = {1, 2, 3, 4, 5};
  Bytes b = buildGenericBlock(g);
  ASSERT_EQ(b.size(), 11u + 5);
  EXPECT_EQ(le16(b, 5), 11);
  EXPECT_EQ(le32(b, 7), 5u);

  g.dataSize = 1000;  // claims more data than follows
  b = buildGenericBlock(g);
  EXPECT_EQ(le32(b, 7), 1000u);

  GenericBlock bare;
  bare.blockType = 0x76;
  EXPECT_EQ(buildGenericBlock(bare).size(), 7u);
}
