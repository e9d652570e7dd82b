// Archives made by the writer, taken apart block by block.
#include <gtest/gtest.h>

#include "ArchiveWriter.h"
#include "TestDecoders.h"
#include "crypt/Crc32.h"
#include "support/TestTimes.h"

using namespace vokpack;
using writertest::le16;
using writertest::walkArchive;
using writertest::WalkedBlock;

namespace {

Bytes pattern(size_t size, unsigned seed) {
  Bytes b(size);
  for (size_t i = 0; i < size; ++i) b[i] = uint8_t((i * 131 + seed * 17) >> 3);
  return b;
}

std::vector<Bytes> writeArchive(ArchiveWriter& writer) {
  MemoryVolumes out;
  const WriterError e = writer.write(out);
  EXPECT_FALSE(e) << e.message;
  return out.volumes;
}

// The extended-times bytes of a walked file block (the last header bytes).
Bytes extTimesOf(const WalkedBlock& b) {
  const size_t at = (b.flags & kFileLargeSizes ? 40 : 32) + b.name.size();
  return Bytes(b.header.begin() + at, b.header.end());
}

}  // namespace

TEST(ArchiveWriter, SingleArchiveLayout) {
  ArchiveWriter writer({});
  writer.add(memoryFolder("docs", timeValueOf(2023, 5, 17, 10, 30, 20)));
  Entry file = memoryFile("docs/readme.txt", bytesOf("hello"), timeValueOf(2023, 5, 17, 10, 30, 21, 0x123456));
  file.attributes = kAttributeArchive | kAttributeReadOnly;
  writer.add(file);
  const std::vector<Bytes> volumes = writeArchive(writer);
  ASSERT_EQ(volumes.size(), 1u);
  const Bytes& a = volumes[0];
  EXPECT_EQ(Bytes(a.begin(), a.begin() + 7), signatureBytes());

  const std::vector<WalkedBlock> blocks = walkArchive(a);
  ASSERT_EQ(blocks.size(), 4u);
  EXPECT_EQ(blocks[0].type, kBlockMain);
  EXPECT_EQ(blocks[0].flags, 0);

  const WalkedBlock& folder = blocks[1];
  EXPECT_EQ(folder.flags & kFileFolder, kFileFolder);
  EXPECT_EQ(folder.attributes, 0x10u);
  EXPECT_EQ(folder.packedSize, 0u);
  EXPECT_EQ(folder.name, bytesOf("docs"));

  const WalkedBlock& f = blocks[2];
  EXPECT_EQ(f.flags, kBlockHasData | kFileExtTimes);
  EXPECT_EQ(f.name, bytesOf("docs\\readme.txt"));
  EXPECT_EQ(f.header[15], kHostWindows);
  EXPECT_EQ(f.header[24], 29);
  EXPECT_EQ(f.header[25], kMethodStored);
  EXPECT_EQ(f.attributes, 0x21u);
  EXPECT_EQ(f.data, bytesOf("hello"));
  EXPECT_EQ(f.unpackedSize, 5u);
  EXPECT_EQ(f.dataCrc, 0x3610A686u);  // CRC-32 of "hello"
  // 2023-05-17 10:30:20 in MS-DOS form; the odd second and the fraction go to extTimes.
  EXPECT_EQ(f.dosTime, (43u << 25) | (5u << 21) | (17u << 16) | (10u << 11) | (30u << 5) | 10u);
  EXPECT_EQ(extTimesOf(f), (Bytes{0x00, 0xF0, 0x56, 0x34, 0x12}));

  EXPECT_EQ(blocks[3].type, kBlockEnd);
  EXPECT_EQ(blocks[3].hdrSize, 7);
  EXPECT_EQ(blocks[3].offset + 7, a.size());
  for (const WalkedBlock& b : blocks) EXPECT_TRUE(b.crcOk) << int(b.type);
}

TEST(ArchiveWriter, SolidMarksTheArchiveAndEveryEntryAfterTheFirst) {
  WriterOptions options;
  options.solid = true;
  ArchiveWriter writer(options);
  Comment comment;
  comment.text = "Silent=1";
  writer.setComment(comment);
  for (const char* name : {"a", "b", "c"}) writer.add(memoryFile(name, bytesOf(name), timeValueOf(2020, 1, 1)));
  const std::vector<WalkedBlock> blocks = walkArchive(writeArchive(writer)[0]);
  ASSERT_EQ(blocks.size(), 6u);
  EXPECT_EQ(blocks[0].flags, kMainSolid);
  EXPECT_EQ(blocks[1].flags & kFileSolid, 0);  // the comment is not part of the solid stream
  EXPECT_EQ(blocks[2].flags & kFileSolid, 0);
  EXPECT_EQ(blocks[3].flags & kFileSolid, kFileSolid);
  EXPECT_EQ(blocks[4].flags & kFileSolid, kFileSolid);
}

TEST(ArchiveWriter, CommentBlocksComeFirstAndStoreTheText) {
  for (bool unicode : {false, true}) {
    ArchiveWriter writer({});
    writer.add(memoryFile("f", bytesOf("x"), timeValueOf(2020, 1, 1)));
    Comment comment;
    comment.text = "Title=\xC3\xA9t\xC3\xA9";
    comment.unicode = unicode;
    writer.setComment(comment);
    const std::vector<WalkedBlock> blocks = walkArchive(writeArchive(writer)[0]);
    const WalkedBlock& cmt = blocks[1];
    EXPECT_EQ(cmt.type, kBlockService);
    EXPECT_EQ(cmt.name, bytesOf("CMT"));
    EXPECT_EQ(cmt.flags, kBlockHasData);
    EXPECT_EQ(cmt.header[25], kMethodStored);
    EXPECT_EQ(cmt.hdrSize, 35);  // no extraData
    const Bytes expected = unicode ? Bytes{'T', 0, 'i', 0, 't', 0, 'l', 0, 'e', 0, '=', 0, 0xE9, 0, 't', 0, 0xE9, 0}
                                   : bytesOf(comment.text);
    EXPECT_EQ(cmt.data, expected);
    EXPECT_EQ(cmt.attributes, unicode ? 1u : 0u);
    EXPECT_EQ(cmt.dataCrc, Crc32Of(expected.data(), expected.size()));
    EXPECT_EQ(blocks[2].name, bytesOf("f"));
  }
}

TEST(ArchiveWriter, NameForms) {
  struct Case {
    const char* name;
    NameForm form;
    bool unicodeFlag;
    Bytes field;  // empty: checked by decoding instead
  };
  const Case cases[] = {
      {"dir/sub/plain.txt", NameForm::kUtf8, false, bytesOf("dir\\sub\\plain.txt")},
      {"./a//b/", NameForm::kUtf8, false, bytesOf("a\\b")},
      {"caf\xC3\xA9/x", NameForm::kUtf8, true, bytesOf("caf\xC3\xA9\\x")},
      {"caf\xC3\xA9/x", NameForm::kCompressed, true, {}},
  };
  for (const Case& c : cases) {
    Bytes field;
    uint16_t flags = 0xFFFF;
    ASSERT_FALSE(nameFieldOf(c.name, c.form, field, flags)) << c.name;
    EXPECT_EQ(flags == kFileUnicodeName, c.unicodeFlag) << c.name;
    if (!c.field.empty()) {
      EXPECT_EQ(field, c.field) << c.name;
      continue;
    }
    // OEM name (code page 437: e-acute is 0x82), a zero byte, then the Unicode part.
    const Bytes oem{'c', 'a', 'f', 0x82, '\\', 'x'};
    ASSERT_GT(field.size(), oem.size() + 1);
    EXPECT_EQ(Bytes(field.begin(), field.begin() + 6), oem);
    EXPECT_EQ(field[6], 0);
    EXPECT_EQ(writertest::decodeUnicodePart(oem, Bytes(field.begin() + 7, field.end())), u"caf\u00E9\\x");
  }
}

TEST(ArchiveWriter, RefusedNames) {
  std::string longWide;
  for (int i = 0; i < 1024; ++i) longWide += "\xC3\xA9";
  const std::string refused[] = {"../x", "a/../../b", "", "/", "bad\xFFutf8", std::string(1024, 'n'), longWide};
  for (const std::string& name : refused) {
    Bytes field;
    uint16_t flags;
    EXPECT_EQ(nameFieldOf(name, NameForm::kUtf8, field, flags).kind, WriterError::kUsage) << name;
  }
  Bytes field;
  uint16_t flags;
  EXPECT_FALSE(nameFieldOf(std::string(1023, 'n'), NameForm::kUtf8, field, flags));
}

TEST(ArchiveWriter, CreationAndAccessTimesOnlyWhenAsked) {
  Entry e = memoryFile("t", {}, timeValueOf(2022, 2, 2, 2, 2, 2));
  e.created = timeValueOf(2021, 1, 1, 1, 1, 1, 0x010000);
  e.accessed = timeValueOf(2022, 3, 3, 3, 3, 4);
  for (int asked = 0; asked < 3; ++asked) {
    WriterOptions options;
    options.storeCreated = asked >= 1;
    options.storeAccessed = asked >= 2;
    ArchiveWriter writer(options);
    writer.add(e);
    const Bytes ext = extTimesOf(walkArchive(writeArchive(writer)[0])[1]);
    const uint16_t word = le16(ext, 0);
    EXPECT_EQ(word >> 12, 0x8);
    EXPECT_EQ((word >> 8) & 0xF, asked >= 1 ? 0xDu : 0u);  // odd second, one fraction byte
    EXPECT_EQ((word >> 4) & 0xF, asked >= 2 ? 0x8u : 0u);
    EXPECT_EQ(ext.size(), 2u + (asked >= 1 ? 5 : 0) + (asked >= 2 ? 4 : 0));
  }
}

TEST(ArchiveWriter, LargeSizesFromAllOnesUpward) {
  EXPECT_FALSE(needsLargeSizes(0xFFFFFFFEull));
  EXPECT_TRUE(needsLargeSizes(0xFFFFFFFFull));  // 32 bits of ones mean "size not given"
  EXPECT_TRUE(needsLargeSizes(0x100000000ull));
}

TEST(ArchiveWriter, VolumesSplitFilesWithPartCrcs) {
  WriterOptions options;
  options.volumeSize = 400;
  ArchiveWriter writer(options);
  const Bytes big = pattern(700, 1);
  writer.add(memoryFile("small", pattern(50, 2), timeValueOf(2020, 1, 1)));
  writer.add(memoryFile("big", big, timeValueOf(2020, 1, 1)));
  const std::vector<Bytes> volumes = writeArchive(writer);
  ASSERT_EQ(volumes.size(), 3u);

  Bytes joined;
  std::vector<WalkedBlock> parts;
  for (size_t v = 0; v < volumes.size(); ++v) {
    EXPECT_LE(volumes[v].size(), 400u);
    const std::vector<WalkedBlock> blocks = walkArchive(volumes[v]);
    const bool last = v + 1 == volumes.size();
    EXPECT_EQ(blocks.front().flags, kMainVolume | kMainNewNaming | (v == 0 ? kMainFirstVolume : 0));
    const WalkedBlock& end = blocks.back();
    EXPECT_EQ(end.type, kBlockEnd);
    EXPECT_EQ(end.flags, kEndVolumeNumber | (last ? 0 : kEndNextVolume));
    EXPECT_EQ(le16(end.header, 7), v);
    EXPECT_EQ(end.offset + end.hdrSize, volumes[v].size());
    for (const WalkedBlock& b : blocks) {
      EXPECT_TRUE(b.crcOk);
      if (b.type == kBlockFile && b.name == bytesOf("big")) parts.push_back(b);
    }
  }
  ASSERT_EQ(parts.size(), 3u);
  for (size_t i = 0; i < parts.size(); ++i) {
    const bool first = i == 0, last = i + 1 == parts.size();
    EXPECT_EQ(parts[i].flags & (kFileContinuedFromPrevious | kFileContinuesInNext),
              (first ? 0 : kFileContinuedFromPrevious) | (last ? 0 : kFileContinuesInNext));
    EXPECT_EQ(parts[i].unpackedSize, big.size());
    EXPECT_GT(parts[i].data.size(), 0u);
    const uint32_t expected = last ? Crc32Of(big.data(), big.size()) : Crc32Of(parts[i].data.data(), parts[i].data.size());
    EXPECT_EQ(parts[i].dataCrc, expected) << "part " << i;
    joined.insert(joined.end(), parts[i].data.begin(), parts[i].data.end());
  }
  EXPECT_EQ(joined, big);
}

TEST(ArchiveWriter, OldNamingVolumesLeaveTheNamingFlagOff) {
  WriterOptions options;
  options.volumeSize = 200;
  options.newNaming = false;
  ArchiveWriter writer(options);
  writer.add(memoryFile("f", pattern(300, 3), timeValueOf(2020, 1, 1)));
  const std::vector<Bytes> volumes = writeArchive(writer);
  ASSERT_GE(volumes.size(), 2u);
  EXPECT_EQ(walkArchive(volumes[0])[0].flags, kMainVolume | kMainFirstVolume);
  EXPECT_EQ(walkArchive(volumes[1])[0].flags, kMainVolume);
}

TEST(ArchiveWriter, EntriesThatDoNotFitStartInTheNextVolume) {
  WriterOptions options;
  options.volumeSize = 120;
  ArchiveWriter writer(options);
  writer.add(memoryFile("a", pattern(40, 1), timeValueOf(2020, 1, 1)));
  writer.add(memoryFolder("dir", timeValueOf(2020, 1, 1)));
  const std::vector<Bytes> volumes = writeArchive(writer);
  ASSERT_EQ(volumes.size(), 2u);
  const std::vector<WalkedBlock> second = walkArchive(volumes[1]);
  EXPECT_EQ(second[1].name, bytesOf("dir"));
  EXPECT_EQ(second[1].flags & (kFileContinuedFromPrevious | kFileContinuesInNext), 0);
}

TEST(ArchiveWriter, VolumeTooSmallForAHeaderIsRefused) {
  WriterOptions options;
  options.volumeSize = 60;
  ArchiveWriter writer(options);
  writer.add(memoryFile("a-rather-long-name.txt", pattern(10, 1), timeValueOf(2020, 1, 1)));
  MemoryVolumes out;
  EXPECT_EQ(writer.write(out).kind, WriterError::kUsage);
}

TEST(ArchiveWriter, PrefixCountsInTheFirstVolume) {
  WriterOptions options;
  options.volumeSize = 300;
  options.prefix = Bytes(100, 0xCC);
  ArchiveWriter writer(options);
  writer.add(memoryFile("f", pattern(400, 5), timeValueOf(2020, 1, 1)));
  const std::vector<Bytes> volumes = writeArchive(writer);
  ASSERT_GE(volumes.size(), 2u);
  EXPECT_EQ(volumes[0].size(), 300u);
  EXPECT_EQ(Bytes(volumes[0].begin(), volumes[0].begin() + 100), options.prefix);
  EXPECT_EQ(walkArchive(volumes[0], 100)[0].type, kBlockMain);
  EXPECT_EQ(Bytes(volumes[1].begin(), volumes[1].begin() + 7), signatureBytes());
}

TEST(ArchiveWriter, SourceThatShrinksFailsTheWrite) {
  ArchiveWriter writer({});
  Entry e = memoryFile("f", pattern(10, 1), timeValueOf(2020, 1, 1));
  e.size = 20;  // the size seen when listing, larger than what is read
  writer.add(e);
  MemoryVolumes out;
  EXPECT_EQ(writer.write(out).kind, WriterError::kIo);
}

// Files that do not share a stream are compressed side by side, and the segments of a
// long stream (small ones here) are parsed side by side, in a solid set too; with the
// default segments a solid set's files are searched ahead by a second thread. The archive
// must not depend on how many workers there are or which file or segment each took.
TEST(ArchiveWriter, AnyNumberOfJobsWritesTheSameArchive) {
  std::string prose;
  while (prose.size() < 300000) prose += "a table block of " + std::to_string(prose.size() % 977) + " codes; ";
  // Noise that recurs across the segments' cuts, prose and a pattern between.
  Bytes noise(120000), large;
  uint32_t x = 7;
  for (uint8_t& b : noise) b = uint8_t((x = x * 1103515245u + 12345u) >> 24);
  for (int i = 0; i < 3; i++) {
    const Bytes between = i == 1 ? pattern(90000, 3) : bytesOf(prose.substr(size_t(i) * 1000, 90000));
    large.insert(large.end(), noise.begin(), noise.end());
    large.insert(large.end(), between.begin(), between.end());
  }
  const Bytes files[] = {pattern(200000, 1), bytesOf(prose), Bytes(), pattern(70000, 9), bytesOf("short"), large};
  struct Case {
    int level;
    bool solid;
    size_t segment;
  };
  for (const Case& c : {Case{2, false, 0}, Case{5, false, 0}, Case{5, false, 100000}, Case{5, true, 100000},
                      Case{5, true, 0}}) {
    std::vector<Bytes> first;
    for (unsigned jobs : {1u, 2u, 3u}) {
      WriterOptions options;
      options.level = c.level;
      options.solid = c.solid;
      options.lzSegment = c.segment;
      options.jobs = jobs;
      ArchiveWriter writer(options);
      writer.setComment(Comment{"Title=Jobs", false, timeValueOf(2024, 1, 2, 3, 4, 5)});
      writer.add(memoryFolder("d", timeValueOf(2024, 1, 2, 3, 4, 5)));
      for (size_t i = 0; i < std::size(files); i++)
        writer.add(memoryFile("d/f" + std::to_string(i), files[i], timeValueOf(2024, 1, 2, 3, 4, 5)));
      const std::vector<Bytes> volumes = writeArchive(writer);
      if (jobs == 1)
        first = volumes;
      else
        EXPECT_TRUE(volumes == first) << "level " << c.level << ", solid " << c.solid << ", segment " << c.segment
                                      << ", " << jobs << " jobs";
    }
  }
}

// One file and processors to spare: the best level codes it both as LZ and as PPM at
// once, and the segments of its LZ stream (small ones in the last case) side by side.
TEST(ArchiveWriter, OneFileWritesTheSameArchiveWithSpareJobs) {
  std::string prose;
  while (prose.size() < 400000) prose += "the window of " + std::to_string(prose.size() % 631) + " bytes; ";
  Bytes noise(150000), large = pattern(100000, 6);
  uint32_t x = 11;
  for (uint8_t& b : noise) b = uint8_t((x = x * 1103515245u + 12345u) >> 24);
  for (int i = 0; i < 3; i++) large.insert(large.end(), noise.begin(), noise.end());
  struct Case {
    Bytes data;
    size_t segment;
  };
  for (const Case& c : {Case{bytesOf(prose), 0}, Case{pattern(300000, 4), 0}, Case{large, 100000}}) {
    std::vector<Bytes> archives;
    for (unsigned jobs : {1u, 2u, 3u}) {
      WriterOptions options;
      options.level = 5;
      options.jobs = jobs;
      options.lzSegment = c.segment;
      ArchiveWriter writer(options);
      writer.add(memoryFile("f", c.data, timeValueOf(2024, 1, 2, 3, 4, 5)));
      archives.push_back(writeArchive(writer).at(0));
    }
    EXPECT_TRUE(archives[0] == archives[1]) << "segment " << c.segment;
    EXPECT_TRUE(archives[0] == archives[2]) << "segment " << c.segment;
  }
}

TEST(ArchiveWriter, WithManyJobsTheFirstFailingEntryIsReported) {
  WriterOptions options;
  options.level = 3;
  options.jobs = 4;
  ArchiveWriter writer(options);
  for (int i = 0; i < 6; i++) {
    Entry e = memoryFile("f" + std::to_string(i), pattern(50000, i), timeValueOf(2020, 1, 1, 0, 0, 0));
    if (i == 2 || i == 4) e.size += 10;  // larger than what is read
    writer.add(e);
  }
  MemoryVolumes out;
  const WriterError e = writer.write(out);
  EXPECT_EQ(e.kind, WriterError::kIo);
  EXPECT_NE(e.message.find("f2"), std::string::npos) << e.message;
}
