// Security descriptors and named streams in the writer: names and descriptors checked on
// the way in, attached to entries by name, and written as service blocks right after their
// entry, encrypted like it; read back here with the module's own reader.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ArchiveWriter.h"
#include "EntryExtras.h"
#include "VolumeTarget.h"
#include "archive/ArchiveReader.h"
#include "support/ArchiveRoundTrip.h"
#include "support/ScriptedUi.h"
#include "support/SecurityDescriptors.h"
#include "support/TempFolder.h"

using namespace vokpack;

namespace {

TEST(StreamNameOf, GivenFormsBecomeTheStoredOneAndNonNamesAreRefused) {
  struct Case {
    const char* given;
    const char16_t* stored;  // null: refused
  } cases[] = {
      {"s", u":s:$DATA"},
      {":s", u":s:$DATA"},
      {":s:$DATA", u":s:$DATA"},
      {"Zone.Identifier", u":Zone.Identifier:$DATA"},
      {"\xce\xa9", u":\u03a9:$DATA"},
      {"", nullptr},
      {":", nullptr},
      {"::$DATA", nullptr},
      {"a:b:c", nullptr},
      {"..\\x", nullptr},
      {"a/b", nullptr},
      {"\xff", nullptr},
  };
  for (const Case& c : cases) {
    std::u16string stored = u"unchanged";
    const WriterError e = streamNameOf(c.given, stored);
    EXPECT_EQ(bool(e), c.stored == nullptr) << c.given;
    if (c.stored) {
      EXPECT_EQ(stored, c.stored) << c.given;
    }
  }
}

std::vector<Entry> tree() {
  return {memoryFolder("docs", fixedTime()), memoryFile("docs/a.txt", {'a'}, fixedTime()),
          memoryFile("docs/b.bin", {'b'}, fixedTime()), memoryFile("c.txt", {'c'}, fixedTime())};
}

TEST(AttachSecurity, PatternsPickEntriesAndTheLastRuleWins) {
  std::vector<Entry> entries = tree();
  const Bytes all = testsd::sampleDescriptor();
  const Bytes open = testsd::descriptor(testsd::users(), std::nullopt, testsd::acl({}));
  ASSERT_FALSE(attachSecurity(entries, "*", all));
  ASSERT_FALSE(attachSecurity(entries, "docs/*.txt", open));
  EXPECT_EQ(entries[0].security, all);
  EXPECT_EQ(entries[1].security, open);
  EXPECT_EQ(entries[2].security, all);
  EXPECT_EQ(entries[3].security, all);
  EXPECT_TRUE(attachSecurity(entries, "doc/*", all));  // matches nothing: misspelt
  Bytes broken = all;
  broken.resize(30);
  EXPECT_TRUE(attachSecurity(entries, "*", broken));
}

TEST(AttachStream, OnlyAnEntryOfThatNameTakesIt) {
  std::vector<Entry> entries = tree();
  NamedStream s;
  ASSERT_FALSE(streamNameOf("s", s.name));
  EXPECT_FALSE(attachStream(entries, "docs/b.bin", s));
  EXPECT_FALSE(attachStream(entries, "docs/b.bin", s));
  EXPECT_EQ(entries[2].streams.size(), 2u);
  EXPECT_TRUE(attachStream(entries, "b.bin", s));
  s.name = u"::$DATA";
  EXPECT_TRUE(attachStream(entries, "c.txt", s));
}

TEST(ReadDescriptor, TakesOnlyADescriptorFile) {
  TempFolder dir;
  const Bytes sd = testsd::sampleDescriptor();
  dir.writeFile("good.sd", std::string(sd.begin(), sd.end()));
  dir.writeFile("text.sd", "O:BAG:BAD:(A;;FA;;;WD)");
  dir.writeFile("huge.sd", std::string(sd.begin(), sd.end()) + std::string(200000, '\0'));
  Bytes read;
  ASSERT_FALSE(readDescriptor(dir.name("good.sd"), read));
  EXPECT_EQ(read, sd);
  EXPECT_EQ(readDescriptor(dir.name("text.sd"), read).kind, WriterError::kUsage);
  EXPECT_EQ(readDescriptor(dir.name("huge.sd"), read).kind, WriterError::kUsage);
  EXPECT_EQ(readDescriptor(dir.name("missing.sd"), read).kind, WriterError::kIo);
}

struct SeenBlock {
  uint8_t type;
  std::string name;
  bool encrypted;
  std::u16string streamName;
};

// The blocks of an archive as the module's reader walks them.
std::vector<SeenBlock> blocksOf(const std::string& archive, const std::string& password) {
  ScriptedUi ui;
  ExtractOptions options;
  snprintf(options.password, sizeof options.password, "%s", password.c_str());
  ArchiveReader reader(&options);
  EXPECT_TRUE(reader.openOrReport(archive.c_str(), nullptr));
  EXPECT_TRUE(reader.CheckArchive(false));
  std::vector<SeenBlock> seen;
  while (reader.ReadBlock() > 0 && reader.currentType != kBlockEnd) {
    const FileHeader& h = reader.currentType == kBlockService ? reader.serviceHeader : reader.fileHeader;
    SeenBlock b{uint8_t(reader.currentType), h.name, (h.blockFlags & kFileEncrypted) != 0, u""};
    for (size_t i = 0; i + 1 < h.extraData.size(); i += 2)
      b.streamName += char16_t(h.extraData.data()[i] | h.extraData.data()[i + 1] << 8);
    seen.push_back(b);
    reader.SkipBlock();
  }
  return seen;
}

// A folder's blocks stay readable before any password is asked; a file's are encrypted
// like its data; with encrypted headers everything is.
TEST(ServiceBlocksInTheArchive, FollowTheirEntryEncryptedLikeIt) {
  std::vector<Entry> entries = {memoryFolder("d", fixedTime()), memoryFile("d/a.txt", {'a'}, fixedTime())};
  entries[0].security = entries[1].security = testsd::sampleDescriptor();
  NamedStream s;
  s.name = u":s:$DATA";
  s.size = 2;
  s.data = memorySource({'h', 'i'});
  entries[1].streams = {s};
  for (bool encryptHeaders : {false, true}) {
    SCOPED_TRACE(encryptHeaders);
    TempFolder dir;
    WriterOptions options;
    options.password = "pw";
    options.encryptHeaders = encryptHeaders;
    ArchiveWriter writer(options);
    for (const Entry& e : entries) writer.add(e);
    FileVolumes target(dir.name("t.vok"), false);
    ASSERT_FALSE(writer.write(target));
    const std::vector<SeenBlock> seen = blocksOf(dir.name("t.vok"), "pw");
    ASSERT_EQ(seen.size(), 5u);
    const char* names[] = {"d", "ACL", "d\\a.txt", "ACL", "STM"};
    const bool encrypted[] = {false, encryptHeaders, true, true, true};
    for (size_t i = 0; i < seen.size(); i++) {
      EXPECT_EQ(seen[i].name, names[i]) << i;
      EXPECT_EQ(seen[i].type, i == 0 || i == 2 ? kBlockFile : kBlockService) << i;
      EXPECT_EQ(seen[i].encrypted, encrypted[i]) << i;
    }
    EXPECT_EQ(seen[4].streamName, u":s:$DATA");
  }
}

TEST(ServiceBlocksInTheArchive, TheWriterRefusesWhatTheModuleWouldRefuse) {
  Entry file = memoryFile("a.txt", {'a'}, fixedTime());
  file.security = {1, 0, 0, 0x80};
  Entry named = memoryFile("b.txt", {'b'}, fixedTime());
  NamedStream s;
  s.name = u"x";
  named.streams = {s};
  for (const Entry& e : {file, named}) {
    ArchiveWriter writer({});
    writer.add(e);
    MemoryVolumes out;
    EXPECT_EQ(writer.write(out).kind, WriterError::kUsage) << e.name;
  }
}

}  // namespace
