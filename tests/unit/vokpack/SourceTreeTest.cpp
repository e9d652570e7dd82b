// Entries collected from disk, and the time conversions they go through.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>

#include <filesystem>

#include "SourceTree.h"
#include "support/TempFolder.h"
#include "TimeStamps.h"

using namespace vokpack;

namespace {

std::vector<std::string> namesOf(const std::vector<Entry>& entries) {
  std::vector<std::string> names;
  for (const Entry& e : entries) names.push_back(e.name);
  return names;
}

}  // namespace

class SourceTreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(temp.name("pkg/sub"));
    temp.writeFile("pkg/b.txt", "bb");
    temp.writeFile("pkg/a.txt", "a");
    temp.writeFile("pkg/skip.tmp", "");
    temp.writeFile("pkg/sub/c.bin", "ccc");
  }
  TempFolder temp;
  std::vector<Entry> entries;
  std::vector<std::string> warnings;
};

TEST_F(SourceTreeTest, FoldersComeBeforeTheirContentsInNameOrder) {
  CollectOptions options;
  options.excludes = {"*.tmp"};
  ASSERT_FALSE(collectEntries({temp.name("pkg")}, options, entries, warnings));
  EXPECT_EQ(namesOf(entries), (std::vector<std::string>{"pkg", "pkg/a.txt", "pkg/b.txt", "pkg/sub", "pkg/sub/c.bin"}));
  EXPECT_TRUE(entries[0].folder);
  EXPECT_EQ(entries[0].attributes, kAttributeFolder);
  EXPECT_EQ(entries[2].size, 2u);
  EXPECT_EQ(entries[2].attributes, kAttributeArchive);
  EXPECT_TRUE(entries[2].modified.present());
  EXPECT_TRUE(warnings.empty());
}

TEST_F(SourceTreeTest, DotStoresTheContentsWithoutTheFolder) {
  CollectOptions options;
  options.excludes = {"sub", "skip.tmp"};
  ASSERT_FALSE(collectEntries({temp.name("pkg/.")}, options, entries, warnings));
  EXPECT_EQ(namesOf(entries), (std::vector<std::string>{"a.txt", "b.txt"}));
}

TEST_F(SourceTreeTest, ClashingAndMissingPathsAreErrors) {
  std::filesystem::create_directories(temp.name("other"));
  temp.writeFile("other/a.txt", "x");
  EXPECT_EQ(collectEntries({temp.name("pkg/a.txt"), temp.name("other/a.txt")}, {}, entries, warnings).kind,
            WriterError::kUsage);
  EXPECT_EQ(collectEntries({temp.name("missing")}, {}, entries, warnings).kind, WriterError::kIo);
}

#ifndef _WIN32
TEST_F(SourceTreeTest, ReadOnlyFilesAndLinksToFolders) {
  chmod(temp.name("pkg/b.txt").c_str(), 0444);
  chmod(temp.name("pkg/sub").c_str(), 0555);
  std::filesystem::create_directory_symlink(temp.name("pkg/sub"), temp.name("pkg/link"));
  ASSERT_FALSE(collectEntries({temp.name("pkg")}, {}, entries, warnings));
  EXPECT_EQ(entries[2].name, "pkg/b.txt");
  EXPECT_EQ(entries[2].attributes, kAttributeArchive | kAttributeReadOnly);
  // A folder without write bits is not marked read-only: its contents must still be created.
  EXPECT_EQ(entries[3].name, "pkg/skip.tmp");
  EXPECT_EQ(entries[4].name, "pkg/sub");
  EXPECT_EQ(entries[4].attributes, kAttributeFolder);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("link to a folder"), std::string::npos);
  chmod(temp.name("pkg/sub").c_str(), 0755);
}

TEST(TimeStamps, LocalTimeKeepsTheFractionInHundredsOfNanoseconds) {
  setenv("TZ", "UTC", 1);
  tzset();
  const TimeValue t = localTimeOf(1700000001, 123456789);  // 2023-11-14 22:13:21 UTC
  EXPECT_EQ(t.year, 2023);
  EXPECT_EQ(t.month, 11);
  EXPECT_EQ(t.day, 14);
  EXPECT_EQ(t.hour, 22);
  EXPECT_EQ(t.minute, 13);
  EXPECT_EQ(t.second, 21);
  EXPECT_EQ(t.fraction, 1234567);
  const ExtTime ext = extTimeOf(t);
  EXPECT_TRUE(ext.plusOneSecond);
  EXPECT_EQ(ext.fractionBytes, 3);
}
#endif

TEST(TimeStamps, DosTimesOutsideTheirRangeAreClamped) {
  TimeValue early;
  early.year = 1970, early.month = 6, early.day = 1;
  EXPECT_EQ(dosTimeOf(early), (1u << 21) | (1u << 16));  // 1980-01-01 00:00:00
  TimeValue late;
  late.year = 2200, late.month = 1, late.day = 1;
  EXPECT_EQ(dosTimeOf(late) >> 25, 127u);
  EXPECT_FALSE(extTimeOf(early).plusOneSecond);
  EXPECT_EQ(extTimeOf(early).fractionBytes, 0);
}
