// The archive comment and service-block data, from archives built block by block: stored
// and compressed comments, 16-bit comments, and every way a comment can be absent.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>

#include "BlockBuilder.h"
#include "LzEncoder.h"
#include "archive/ArchiveReader.h"
#include "archive/Comment.h"
#include "base/ExitStatus.h"
#include "crypt/Crc32.h"
#include "run/Entry.h"
#include "support/ArchiveRoundTrip.h"
#include "support/ScriptedUi.h"
#include "support/TempFolder.h"
#include "ui/FrontEnd.h"

// The comment pass comes with the entry, which asks for a front end this test never starts.
FrontEnd& CreateFrontEnd() { abort(); }

namespace {

using vokpack::Bytes;

Bytes bytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

// A CMT block holding data as stored (or as given, with its unpacked size).
vokpack::FileBlock commentBlock(const Bytes& data) {
  vokpack::FileBlock block;
  block.blockType = kBlockService;
  block.name = bytesOf("CMT");
  block.packedSize = block.unpackedSize = data.size();
  block.dataCrc = Crc32Of(data.data(), data.size());
  block.data = data;
  return block;
}

vokpack::FileBlock fileBlock(const std::string& name, const std::string& contents) {
  vokpack::FileBlock block;
  block.name = bytesOf(name);
  block.data = bytesOf(contents);
  block.packedSize = block.unpackedSize = contents.size();
  block.dataCrc = Crc32Of(contents.data(), contents.size());
  return block;
}

class CommentTest : public ::testing::Test {
 protected:
  // Writes signature, main block, the given blocks and an end block; returns the name.
  std::string archive(std::initializer_list<Bytes> blocks, uint16_t mainFlags = 0) {
    return writeRawArchive(folder, blocks, mainFlags);
  }

  // The comment as ReadComment gives it, or "<none>".
  std::string comment(const std::string& name) {
    ArchiveReader reader;
    EXPECT_TRUE(reader.OpenArchive(name.c_str(), nullptr));
    ByteArray text;
    const int64_t before = reader.position();
    const bool found = ReadComment(reader, text);
    EXPECT_EQ(reader.position(), before);
    return found ? std::string(reinterpret_cast<const char*>(text.data()), text.size()) : "<none>";
  }

  void SetUp() override { ResetExitStatus(); }

  ScriptedUi ui;
  TempFolder folder;
};

TEST_F(CommentTest, StoredCommentComesBackAsItIs) {
  const std::string script = "Title=Tool\r\nText=caf\xE9\r\n";
  EXPECT_EQ(comment(archive({buildFileBlock(commentBlock(bytesOf(script))),
                             buildFileBlock(fileBlock("a.txt", "a"))})),
            script);
  EXPECT_EQ(ExitStatus().code, 0);
}

TEST_F(CommentTest, CompressedCommentIsDecodedOnItsOwnInASolidArchive) {
  std::string script;
  for (int i = 0; i < 200; i++) script += "Text=line " + std::to_string(i) + "\r\n";
  vokpack::LzEncoder encoder(3);
  const Bytes packed =
      encoder.encode(reinterpret_cast<const uint8_t*>(script.data()), script.size(), false);
  vokpack::FileBlock block = commentBlock(bytesOf(script));
  block.data = packed;
  block.packedSize = packed.size();
  block.packMethod = 0x33;
  ASSERT_LT(packed.size(), script.size());
  EXPECT_EQ(comment(archive({buildFileBlock(block)}, kMainSolid)), script);
}

TEST_F(CommentTest, SixteenBitCommentIsNarrowedUpToItsFirstZero) {
  vokpack::FileBlock seven = commentBlock({'a', 0, 'b', 0, 'c', 0, 'd'});
  seven.attributes = 1;
  EXPECT_EQ(comment(archive({buildFileBlock(seven)})), "abc");
  vokpack::FileBlock stopped = commentBlock({'x', 0, 0, 0, 'y', 0});
  stopped.attributes = 1;
  EXPECT_EQ(comment(archive({buildFileBlock(stopped)})), "x");
  vokpack::FileBlock empty = commentBlock({0, 0, 'y', 0});
  empty.attributes = 1;
  EXPECT_EQ(comment(archive({buildFileBlock(empty)})), "<none>");
}

TEST_F(CommentTest, AbsentWhenEmptyOldStyleOrNotThere) {
  EXPECT_EQ(comment(archive({buildFileBlock(commentBlock({}))})), "<none>");
  EXPECT_EQ(comment(archive({buildFileBlock(fileBlock("a.txt", "a"))})), "<none>");
  EXPECT_EQ(comment(archive({buildFileBlock(commentBlock(bytesOf("Silent")))},
                            kMainOldComment)),
            "<none>");
  EXPECT_EQ(ExitStatus().code, 0);
}

// The comment is bounded: one at the limit is read, a longer one is absent, and a block
// that claims gigabytes for a few bytes of data costs nothing.
TEST_F(CommentTest, CommentsLongerThanTheLimitAreAbsent) {
  const std::string atLimit(kMaxCommentSize, 'x');
  EXPECT_EQ(comment(archive({buildFileBlock(commentBlock(bytesOf(atLimit)))})).size(), atLimit.size());
  EXPECT_EQ(comment(archive({buildFileBlock(commentBlock(bytesOf(atLimit + "y")))})), "<none>");
  vokpack::FileBlock huge = commentBlock(bytesOf("Silent=1"));
  huge.unpackedSize = 0x7FFFFFF0;
  EXPECT_EQ(comment(archive({buildFileBlock(huge)})), "<none>");
  EXPECT_EQ(ExitStatus().code, 0);
}

TEST_F(CommentTest, DamagedDataIsAbsentWithCode3) {
  vokpack::FileBlock block = commentBlock(bytesOf("Silent=1"));
  block.dataCrc ^= 1;
  EXPECT_EQ(comment(archive({buildFileBlock(block)})), "<none>");
  EXPECT_EQ(ExitStatus().code, ExitBadData);
  EXPECT_TRUE(ui.errors().empty());
}

TEST_F(CommentTest, UnknownMethodNewerVersionAndMissingPasswordAreQuietlyAbsent) {
  vokpack::FileBlock method = commentBlock(bytesOf("Silent=1"));
  method.packMethod = 0x36;
  vokpack::FileBlock version = commentBlock(bytesOf("Silent=1"));
  version.needVersion = 37;
  vokpack::FileBlock encrypted = commentBlock(Bytes(16, 0x55));
  encrypted.flags = kFileEncrypted;
  for (const vokpack::FileBlock& block : {method, version, encrypted}) {
    EXPECT_EQ(comment(archive({buildFileBlock(block)})), "<none>");
    EXPECT_EQ(ExitStatus().code, 0);
  }
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(CommentTest, SubBlockDataGoesIntoAnOpenFile) {
  const std::string name = archive({buildFileBlock(commentBlock(bytesOf("file data")))});
  ArchiveReader reader;
  ASSERT_TRUE(reader.OpenArchive(name.c_str(), nullptr));
  reader.seekTo(reader.archiveStart + 7 + reader.mainHeader.hdrSize, plat::kSeekBegin);
  ASSERT_NE(reader.FindService("CMT"), 0);
  DiskFile out;
  ASSERT_TRUE(out.createAlways(folder.name("out").c_str(), nullptr));
  ByteArray unused;
  EXPECT_TRUE(ReadSubBlockData(reader, unused, &out));
  out.closeFile();
  EXPECT_EQ(folder.readFile("out"), "file data");
  EXPECT_TRUE(unused.empty());
}

TEST_F(CommentTest, ReadArchiveCommentHandsOutATerminatedCopy) {
  const std::string name = archive({buildFileBlock(commentBlock(bytesOf("Path=x")))});
  char* text = nullptr;
  int32_t length = 0;
  ReadArchiveComment(name.c_str(), &text, &length);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(length, 6);
  EXPECT_STREQ(text, "Path=x");
  free(text);

  text = nullptr;
  length = 0;
  folder.writeFile("plain.txt", "no archive here");
  ReadArchiveComment(folder.name("plain.txt").c_str(), &text, &length);
  EXPECT_EQ(text, nullptr);
  EXPECT_EQ(length, 0);
}

}  // namespace
