// Time conversions and the times and attributes put on extracted files and folders.
#include <gtest/gtest.h>

#include <string>

#include "fsys/DiskFile.h"
#include "fsys/FileTimes.h"
#include "platform/Platform.h"
#include "support/TempFolder.h"
#include "support/TestTimes.h"

namespace {

FileTime fileTimeOf(const TimeValue& t) {
  FileTime out = 0;
  EXPECT_TRUE(timeToFileTime(t, &out)) << t.year << "-" << t.month << "-" << t.day;
  return out;
}

bool lookUp(const std::string& name, plat::FindData* found) {
  plat::FindHandle h = plat::findFirst(name.c_str(), nullptr, found);
  if (h == plat::kInvalidFind) return false;
  plat::findClose(h);
  return true;
}

TEST(FileTimes, DosDateTimeFields) {
  const TimeValue t = timeFromDos(0x5A8C6C2F);
  EXPECT_EQ(t.year, 2025);
  EXPECT_EQ(t.month, 4);
  EXPECT_EQ(t.day, 12);
  EXPECT_EQ(t.hour, 13);
  EXPECT_EQ(t.minute, 33);
  EXPECT_EQ(t.second, 30);
  EXPECT_EQ(t.fraction, 0);
  EXPECT_EQ(timeFromDos((0x5A8C6C2F & ~0x1Fu) | 29).second, 58) << "two-second steps";
  const TimeValue zero = timeFromDos(0);
  EXPECT_EQ(zero.year, 1980);
  EXPECT_EQ(zero.month, 0);
}

TEST(FileTimes, FractionIsAddedBelowTheSecond) {
  const FileTime whole = fileTimeOf(timeValueOf(2025, 4, 12, 13, 33, 30));
  EXPECT_EQ(fileTimeOf(timeValueOf(2025, 4, 12, 13, 33, 30, 1)), whole + 1);
  // One unit short of the next second, which here also rolls over the minute.
  EXPECT_EQ(fileTimeOf(timeValueOf(2025, 4, 12, 13, 33, 59, 9999999)) + 1,
            fileTimeOf(timeValueOf(2025, 4, 12, 13, 34, 0)));
}

TEST(FileTimes, ImpossibleDatesHaveNoFileTime) {
  FileTime out;
  // A DOS seconds field of 30 or 31 gives second 60 or 62; a zero DOS date has month 0.
  EXPECT_FALSE(timeToFileTime(timeFromDos(0x5A8C6C20 | 30), &out));
  EXPECT_FALSE(timeToFileTime(timeFromDos(0), &out));
  EXPECT_FALSE(timeToFileTime(timeValueOf(2023, 2, 29, 0, 0, 0), &out));
}

TEST(FileTimes, FolderAttributeTest) {
  EXPECT_TRUE(isFolderAttr(plat::kAttrFolder));
  EXPECT_TRUE(isFolderAttr(plat::kAttrFolder | plat::kAttrReadOnly));
  EXPECT_FALSE(isFolderAttr(plat::kAttrArchive));
  EXPECT_FALSE(isFolderAttr(plat::kNoAttributes));
}

class FileTimesOnDisk : public ::testing::Test {
 protected:
  TempFolder temp;
};

TEST_F(FileTimesOnDisk, AppliedModificationTimeIsReadBackAndAbsentTimesStay) {
  const std::string name = temp.moduleName("f.txt");
  const FileTime accessed = 133889384100000000ULL;  // set beforehand, must survive
  temp.writeFile("f.txt", "x");
  // Directly through the platform, so that only applyTimes below is under test.
  plat::FileHandle h = plat::openExisting(name.c_str(), nullptr, true, false);
  ASSERT_NE(h, plat::kInvalidFile);
  ASSERT_TRUE(plat::setFileTimes(h, nullptr, &accessed, nullptr));
  plat::closeFile(h);
  DiskFile f;
  ASSERT_TRUE(f.openExisting(name.c_str(), nullptr, true, false));

  const TimeValue modified = timeValueOf(2021, 6, 30, 23, 59, 58, 5000000);
  const TimeValue absent;  // year 0
  ASSERT_TRUE(f.applyTimes(&modified, &absent, nullptr));
  ASSERT_TRUE(f.closeFile());
  plat::FindData found;
  ASSERT_TRUE(lookUp(name, &found));
  EXPECT_EQ(found.modified, fileTimeOf(modified));
  EXPECT_EQ(found.accessed, accessed);
  const TimeValue back = plat::fileTimeToLocal(found.modified);
  EXPECT_EQ(back.hour, 23) << "local time in, local time out";
  EXPECT_EQ(back.second, 58);
  EXPECT_EQ(back.fraction, 5000000);
}

TEST_F(FileTimesOnDisk, AttributesAreAppliedByTheFilesName) {
  const std::string name = temp.moduleName("ro.txt");
  DiskFile f;
  ASSERT_TRUE(f.createAlways(name.c_str(), nullptr));
  ASSERT_TRUE(f.closeFile());
  ASSERT_TRUE(f.applyAttributes(plat::kAttrReadOnly | plat::kAttrArchive));
  EXPECT_NE(getAttributes(name.c_str(), nullptr) & plat::kAttrReadOnly, 0u);
  ASSERT_TRUE(setAttributes(name.c_str(), nullptr, plat::kAttrArchive));
  EXPECT_EQ(getAttributes(name.c_str(), nullptr) & plat::kAttrReadOnly, 0u);
  EXPECT_EQ(getAttributes(temp.moduleName("none").c_str(), nullptr), plat::kNoAttributes);
}

TEST_F(FileTimesOnDisk, AReadOnlyFolderGetsItsTimeAndStaysReadOnly) {
  const std::string folder = temp.moduleName("d");
  ASSERT_EQ(plat::createFolder(folder.c_str(), nullptr), plat::kFolderCreated);
  ASSERT_TRUE(setAttributes(folder.c_str(), nullptr, plat::kAttrReadOnly));
  if ((getAttributes(folder.c_str(), nullptr) & plat::kAttrReadOnly) == 0)
    GTEST_SKIP() << "this file system keeps no read-only attribute on folders";
  const TimeValue modified = timeValueOf(2019, 12, 31, 8, 0, 2);
  setFolderTimes(folder.c_str(), &modified, nullptr, nullptr);
  plat::FindData found;
  ASSERT_TRUE(lookUp(folder, &found));
  EXPECT_EQ(found.modified, fileTimeOf(modified));
  EXPECT_NE(getAttributes(folder.c_str(), nullptr) & plat::kAttrReadOnly, 0u);
  EXPECT_TRUE(isFolderAttr(getAttributes(folder.c_str(), nullptr)));
}

}  // namespace
