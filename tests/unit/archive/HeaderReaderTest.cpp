// Byte-exact headers for the format's own examples, read through ArchiveReader. These are
// built by hand here (not by the writer) so that writer and reader cannot share a
// misreading unnoticed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/ArchiveReader.h"
#include "base/ExitStatus.h"
#include "base/RunState.h"
#include "crypt/Crc32.h"
#include "platform/Platform.h"
#include "support/ScriptedUi.h"
#include "support/TempFolder.h"
#include "ui/Reports.h"

namespace {

typedef std::vector<uint8_t> Bytes;

void put16(Bytes& b, uint32_t v) {
  b.push_back(v & 0xFF);
  b.push_back((v >> 8) & 0xFF);
}
void put32(Bytes& b, uint32_t v) {
  put16(b, v & 0xFFFF);
  put16(b, v >> 16);
}

// Completes a header: hdrSize at offset 5 (unless given) and the CRC at offset 0.
Bytes sealed(Bytes h, int hdrSize = -1) {
  uint16_t size = static_cast<uint16_t>(hdrSize < 0 ? h.size() : hdrSize);
  h[5] = size & 0xFF;
  h[6] = size >> 8;
  uint16_t crc = static_cast<uint16_t>(Crc32Of(h.data() + 2, h.size() - 2));
  h[0] = crc & 0xFF;
  h[1] = crc >> 8;
  return h;
}

Bytes prefix(uint8_t type, uint16_t flags) {
  Bytes h = {0, 0, type};
  put16(h, flags);
  put16(h, 0);
  return h;
}

Bytes mainBlock(uint16_t flags = 0) {
  Bytes h = prefix(0x73, flags);
  put16(h, 0);
  put32(h, 0);
  return sealed(h);
}

// A file block with the given name bytes and packed data.
Bytes fileBlock(const Bytes& name, uint16_t flags, const std::string& data,
                const Bytes& tail = Bytes(), uint32_t dosTime = 0x5A8C6C2F) {
  Bytes h = prefix(0x74, static_cast<uint16_t>(flags | 0x8000));
  put32(h, static_cast<uint32_t>(data.size()));
  put32(h, static_cast<uint32_t>(data.size()));
  h.push_back(2);  // hostSystem
  put32(h, Crc32Of(data.data(), data.size()));
  put32(h, dosTime);
  h.push_back(29);
  h.push_back(0x30);
  put16(h, static_cast<uint32_t>(name.size()));
  put32(h, 0x20);
  h.insert(h.end(), name.begin(), name.end());
  h.insert(h.end(), tail.begin(), tail.end());
  h = sealed(h);
  h.insert(h.end(), data.begin(), data.end());
  return h;
}

Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

Bytes endBlock() { return sealed(prefix(0x7B, 0)); }

Bytes signature() { return {'V', 'o', 'k', '!', 0x1A, 0x07, 0x00}; }

// Lead bytes, the signature, a main block, then the blocks.
Bytes archiveOf(std::initializer_list<Bytes> blocks, const Bytes& lead = Bytes(),
                const Bytes& main = mainBlock()) {
  Bytes a = lead;
  Bytes sig = signature();
  a.insert(a.end(), sig.begin(), sig.end());
  a.insert(a.end(), main.begin(), main.end());
  for (const Bytes& b : blocks) a.insert(a.end(), b.begin(), b.end());
  return a;
}

class HeaderReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetExitStatus();
    Process().runState = kRunActive;
  }

  // Writes the archive and opens it; the reader stands after the main block.
  void open(const Bytes& bytes) {
    folder.writeFile("a.vok", std::string(bytes.begin(), bytes.end()));
    ASSERT_TRUE(reader.OpenArchive(folder.moduleName("a.vok").c_str(), nullptr));
  }

  TempFolder folder;
  ScriptedUi ui;
  ArchiveReader reader;
};

TEST_F(HeaderReaderTest, MainBlockCrcCoversItsElevenBytesFromOffsetTwo) {
  open(archiveOf({endBlock()}));
  EXPECT_EQ(reader.mainHeader.hdrSize, 13);
  EXPECT_TRUE(ui.errors().empty());

  Bytes damaged = mainBlock();
  damaged[9] ^= 1;  // inside the CRC range
  TempFolder f;
  Bytes a = archiveOf({endBlock()}, Bytes(), damaged);
  f.writeFile("d.vok", std::string(a.begin(), a.end()));
  ArchiveReader strict;
  EXPECT_FALSE(strict.OpenArchive(f.moduleName("d.vok").c_str(), nullptr));
  ASSERT_EQ(ui.errors().size(), 2u);
  EXPECT_EQ(ui.errors()[0], "The archive header is corrupt");
}

TEST_F(HeaderReaderTest, CompressedUnicodePartCopiesTheBaseName) {
  // Ten plain characters, a zero byte, then high byte 0x01, flags 0xC0 (a run copied from
  // the base name), length 0x08 (8 + 2 = 10 units).
  Bytes name = text("readme.txt");
  name.push_back(0);
  for (uint8_t b : {0x01, 0xC0, 0x08}) name.push_back(b);
  open(archiveOf({fileBlock(name, 0x0200, "x"), endBlock()}));
  ASSERT_GT(reader.ReadBlock(), 0);
  EXPECT_EQ(reader.fileHeader.nameLength, 14);
  std::u16string wide(reader.fileHeader.unicodeName);
  EXPECT_EQ(wide, u"readme.txt");
  EXPECT_STREQ(reader.fileHeader.name, "readme.txt");
}

TEST_F(HeaderReaderTest, CompressedUnicodeRunWithCorrectionAddsToTheBaseBytes) {
  // High byte 0x04, flags 0xC0, length 0x81 (run of 1 + 2 = 3 with a correction), corr 5:
  // each unit is (base byte + 5) mod 256 + 0x0400.
  Bytes name = text("abc");
  name.push_back(0);
  for (uint8_t b : {0x04, 0xC0, 0x81, 0x05}) name.push_back(b);
  open(archiveOf({fileBlock(name, 0x0200, "x"), endBlock()}));
  ASSERT_GT(reader.ReadBlock(), 0);
  std::u16string wide(reader.fileHeader.unicodeName);
  EXPECT_EQ(wide, (std::u16string{0x0466, 0x0467, 0x0468}));
}

TEST_F(HeaderReaderTest, Utf8NameIsDecodedWhenTheFieldHasNoZeroByte) {
  Bytes name = text("caf\xC3\xA9.txt");
  open(archiveOf({fileBlock(name, 0x0200, "x"), endBlock()}));
  ASSERT_GT(reader.ReadBlock(), 0);
  EXPECT_EQ(std::u16string(reader.fileHeader.unicodeName), u"caf\u00e9.txt");
  EXPECT_NE(reader.fileHeader.blockFlags & 0x0200, 0);
}

TEST_F(HeaderReaderTest, ExtendedTimesRefineTheModificationTime) {
  struct Case {
    uint16_t field;
    Bytes extra;
    int32_t second;
    int32_t fraction;
  } cases[] = {
      {0x9000, {0xAB}, 30, 0xAB0000},             // one fraction byte: bits 16-23
      {0x8000, {}, 30, 0},                         // present, no fraction bytes
      {0xC000, {}, 31, 0},                         // the 4 bit adds one second
      {0xB000, {0x01, 0x02, 0x03}, 30, 0x030201},  // three bytes, low first
  };
  for (const Case& c : cases) {
    Bytes tail;
    put16(tail, c.field);
    tail.insert(tail.end(), c.extra.begin(), c.extra.end());
    TempFolder f;
    Bytes a = archiveOf({fileBlock(text("t.txt"), 0x1000, "x", tail), endBlock()});
    f.writeFile("t.vok", std::string(a.begin(), a.end()));
    ArchiveReader r;
    ASSERT_TRUE(r.OpenArchive(f.moduleName("t.vok").c_str(), nullptr));
    ASSERT_GT(r.ReadBlock(), 0);
    EXPECT_EQ(r.fileHeader.modified.year, 2025) << std::hex << c.field;
    EXPECT_EQ(r.fileHeader.modified.second, c.second) << std::hex << c.field;
    EXPECT_EQ(r.fileHeader.modified.fraction, c.fraction) << std::hex << c.field;
    EXPECT_FALSE(r.fileHeader.created.present());
  }
}

TEST_F(HeaderReaderTest, UnknownUnpackedSizeBecomesTheLargestHighPart) {
  Bytes block = fileBlock(text("s"), 0, "");
  for (int i = 11; i < 15; i++) block[i] = 0xFF;  // unpackedLow
  open(archiveOf({sealed(block), endBlock()}));
  ASSERT_GT(reader.ReadBlock(), 0);
  EXPECT_EQ(reader.fileHeader.unpackedLow, 0u);
  EXPECT_EQ(reader.fileHeader.unpackedHigh, 0x7FFFFFFFu);
}

TEST_F(HeaderReaderTest, HeaderSizeBelowSevenStopsTheWalkAsCorrupt) {
  Bytes bad = sealed(prefix(0x74, 0x8000), 5);
  open(archiveOf({bad, endBlock()}));
  ResetExitStatus();  // the pre-scan of the opening met the block already
  ui.messages.clear();
  EXPECT_EQ(reader.ReadBlock(), 0);
  ASSERT_EQ(ui.errors().size(), 1u);
  EXPECT_EQ(ui.errors()[0], "The file \"???\" header is corrupt");
  EXPECT_EQ(ExitStatus().code, ExitBadData);
  EXPECT_TRUE(reader.brokenHeader);
}

TEST_F(HeaderReaderTest, ServiceBlockWithWrongCrcIsMarkedButReturned) {
  Bytes cmt = prefix(0x7A, 0x8000);
  put32(cmt, 0);
  put32(cmt, 0);
  cmt.push_back(2);
  put32(cmt, 0);
  put32(cmt, 0);
  cmt.push_back(29);
  cmt.push_back(0x30);
  put16(cmt, 3);
  put32(cmt, 0);
  for (char c : std::string("CMT")) cmt.push_back(c);
  cmt = sealed(cmt);
  cmt[0] ^= 0xFF;
  open(archiveOf({cmt, endBlock()}));
  // The pre-scan already met the block; read it again from the start of the chain.
  reader.seekTo(7 + 13, plat::kSeekBegin);  // right after the main block
  ResetExitStatus();
  ui.messages.clear();
  ASSERT_GT(reader.ReadBlock(), 0);
  EXPECT_EQ(reader.currentType, 0x7Au);
  EXPECT_STREQ(reader.serviceHeader.name, "CMT- ???");
  EXPECT_EQ(ExitStatus().code, ExitWarning);
  ASSERT_EQ(ui.errors().size(), 1u);
}

TEST_F(HeaderReaderTest, CleanEndOfFileEndsTheWalkSilently) {
  open(archiveOf({fileBlock(text("a"), 0, "abc")}));
  ASSERT_GT(reader.ReadBlock(), 0);
  reader.SkipBlock();
  EXPECT_EQ(reader.ReadBlock(), 0);
  EXPECT_TRUE(ui.errors().empty());
  EXPECT_EQ(ExitStatus().code, ExitOk);
}

TEST_F(HeaderReaderTest, DataReachingPastTheEndReportsUnexpectedEnd) {
  Bytes block = fileBlock(text("a"), 0, "abcdef");
  block.resize(block.size() - 3);  // cut inside the data
  open(archiveOf({block}));
  ASSERT_GT(reader.ReadBlock(), 0);
  reader.SkipBlock();
  EXPECT_EQ(reader.ReadBlock(), 0);
  ASSERT_EQ(ui.errors().size(), 1u);
  EXPECT_EQ(ui.errors()[0], "Unexpected end of archive");
  EXPECT_EQ(ExitStatus().code, ExitWarning);
}

TEST_F(HeaderReaderTest, PackedSizeThatWrapsCannotMoveTheWalkBackwards) {
  Bytes h = prefix(0x74, 0x8100);
  put32(h, 0);           // packedLow
  put32(h, 1);
  h.push_back(2);
  put32(h, 0);
  put32(h, 0);
  h.push_back(29);
  h.push_back(0x30);
  put16(h, 1);
  put32(h, 0x20);
  put32(h, 0x80000000);  // packedHigh: the 64-bit size wraps to a negative offset
  put32(h, 0);
  h.push_back('a');
  open(archiveOf({sealed(h), endBlock()}));
  EXPECT_EQ(reader.ReadBlock(), 0);
  EXPECT_TRUE(reader.brokenHeader);
  EXPECT_EQ(ExitStatus().code, ExitBadData);
}

// A search through many blocks keeps the front end alive: it polls for a user break after
// every 128 blocks it passes over, whichever search it is.
TEST_F(HeaderReaderTest, HeaderSearchesPollEvery128Blocks) {
  const struct {
    int blocks;
    int polls;
  } cases[] = {{127, 0}, {128, 1}, {255, 1}, {256, 2}, {300, 2}};
  // Past its first 100 ms every poll dispatches one message: count those.
  ResetPollUserBreak();
  PollUserBreak();
  plat::sleepMs(150);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.blocks);
    Bytes a = signature();
    Bytes main = mainBlock();
    a.insert(a.end(), main.begin(), main.end());
    for (int i = 0; i < c.blocks; i++) {
      Bytes other = sealed(prefix(0x7C, 0));
      a.insert(a.end(), other.begin(), other.end());
    }
    Bytes end = endBlock();
    a.insert(a.end(), end.begin(), end.end());
    TempFolder f;
    f.writeFile("many.vok", std::string(a.begin(), a.end()));
    ArchiveReader r;
    ASSERT_TRUE(r.OpenArchive(f.moduleName("many.vok").c_str(), nullptr));
    for (int service = 0; service < 2; service++) {
      r.seekTo(7 + 13, plat::kSeekBegin);  // right after the main block
      const int before = ui.pumps;
      EXPECT_EQ(service ? r.FindService("CMT") : r.FindBlock(0x74), 0);
      EXPECT_EQ(ui.pumps - before, c.polls) << (service ? "FindService" : "FindBlock");
    }
  }
}

struct SearchCase {
  size_t offset;
  bool found;
};

TEST(SignatureSearch, FindsTheArchiveAtZeroOrWithinTheWindowOnly) {
  const SearchCase cases[] = {{0, true}, {3, false}, {7, true}, {1000, true},
                              {524272, true}, {524273, false}};
  for (const SearchCase& c : cases) {
    ScriptedUi ui;
    TempFolder f;
    Bytes lead(c.offset, 'M');
    Bytes a = archiveOf({endBlock()}, lead);
    f.writeFile("s.exe", std::string(a.begin(), a.end()));
    ArchiveReader r;
    EXPECT_EQ(r.OpenArchive(f.moduleName("s.exe").c_str(), nullptr), c.found) << c.offset;
    if (c.found) {
      EXPECT_EQ(r.archiveStart, c.offset);
    } else {
      ASSERT_EQ(ui.errors().size(), 1u);
      EXPECT_EQ(ui.errors()[0], "The archive is either in unknown format or damaged");
    }
  }
}

}  // namespace
