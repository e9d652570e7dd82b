// Folder creation and look-ups against the real file system, in a fresh temporary folder
// per test. Names are built with backslashes, as the module builds them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fsys/Encoding.h"
#include "fsys/FileTimes.h"
#include "fsys/Folders.h"
#include "support/TempFolder.h"

namespace {

class Folders : public ::testing::Test {
 protected:
  std::string name(const std::string& leaf) const { return temp.moduleName(leaf); }
  bool isFolder(const std::string& leaf) const {
    return isFolderAttr(getAttributes(name(leaf).c_str(), nullptr));
  }
  TempFolder temp;
};

TEST_F(Folders, CreateFolderReportsWhyItFailed) {
  EXPECT_EQ(createFolder(name("new").c_str(), nullptr, 0), plat::kFolderCreated);
  EXPECT_TRUE(isFolder("new"));
  EXPECT_EQ(createFolder(name("new").c_str(), nullptr, 0), plat::kFolderFailed) << "exists already";
  EXPECT_EQ(createFolder(name("missing\\y").c_str(), nullptr, 0), plat::kFolderParentMissing);
  EXPECT_FALSE(temp.exists("missing"));
}

TEST_F(Folders, CreateFolderSetsTheAttributes) {
#ifdef _WIN32
  const uint32_t wanted = plat::kAttrHidden;  // Wine keeps no read-only bit on folders
#else
  const uint32_t wanted = plat::kAttrReadOnly;  // the one bit a POSIX folder keeps
#endif
  ASSERT_EQ(createFolder(name("marked").c_str(), nullptr, wanted), plat::kFolderCreated);
  const uint32_t attributes = getAttributes(name("marked").c_str(), nullptr);
  EXPECT_TRUE(isFolderAttr(attributes));
  EXPECT_NE(attributes & wanted, 0u);
  setAttributes(name("marked").c_str(), nullptr, 0);
}

TEST_F(Folders, CreateFolderThroughTheWideName) {
  const std::string base = name("");
  const std::u16string wide = std::u16string(base.begin(), base.end()) + u"caf\u00E9";
  char narrow[kNameSize];
  ASSERT_TRUE(wideToAnsi(wide.c_str(), narrow, sizeof(narrow)));
  EXPECT_EQ(createFolder(narrow, wide.c_str(), 0), plat::kFolderCreated);
  FoundEntry found;
  ASSERT_TRUE(lookupEntry(narrow, wide.c_str(), &found));
  EXPECT_TRUE(found.isFolder);
  EXPECT_EQ(std::u16string(found.wideName), wide) << "a non-ASCII name keeps its wide form";
}

TEST_F(Folders, MakeParentsCreatesOneFolderPerBackslash) {
  makeParents(name("a\\b\\c\\file.txt").c_str(), nullptr, true);
  EXPECT_TRUE(isFolder("a/b/c"));
  EXPECT_FALSE(temp.exists("a/b/c/file.txt"));

  makeParents(name("a\\b\\c\\file.txt").c_str(), nullptr, false);
  EXPECT_TRUE(isFolder("a/b/c/file.txt")) << "without skipLast the whole name is a folder";

  makeParents(name("x\\y\\").c_str(), nullptr, false);
  EXPECT_TRUE(isFolder("x/y"));
}

TEST_F(Folders, MakeParentsWithWideNames) {
  const std::string narrow = name("w1\\w2\\f");
  const std::u16string wide(narrow.begin(), narrow.end());
  makeParents(narrow.c_str(), wide.c_str(), true);
  EXPECT_TRUE(isFolder("w1/w2"));
  EXPECT_FALSE(temp.exists("w1/w2/f"));
}

TEST_F(Folders, MakeParentsAndSlashes) {
  makeParents(name("s1/s2/file").c_str(), nullptr, true);
#ifdef _WIN32
  // Names from the archive use backslashes only as folder boundaries.
  EXPECT_FALSE(temp.exists("s1"));
#else
  // Destinations typed by users carry slashes; they are boundaries here.
  EXPECT_TRUE(isFolder("s1/s2"));
  EXPECT_FALSE(temp.exists("s1/s2/file"));
#endif
}

TEST_F(Folders, LookupEntryFillsTheFullName) {
  temp.writeFile("readme.txt", "12345");
  FoundEntry found;
  ASSERT_TRUE(lookupEntry(name("readme.txt").c_str(), nullptr, &found));
  EXPECT_EQ(std::string(found.name), name("readme.txt"));
  EXPECT_EQ(found.wideName[0], 0) << "a plain ASCII name has no wide form";
  EXPECT_EQ(found.size, 5u);
  EXPECT_FALSE(found.isFolder);

  createFolder(name("sub").c_str(), nullptr, 0);
  ASSERT_TRUE(lookupEntry(name("sub").c_str(), nullptr, &found));
  EXPECT_TRUE(found.isFolder);

  EXPECT_FALSE(lookupEntry(name("absent").c_str(), nullptr, &found));
  EXPECT_FALSE(lookupEntry(name("*.txt").c_str(), nullptr, &found)) << "masks are not looked up";
}

std::vector<std::string> scanAll(const std::string& mask) {
  FolderScan scan;
  setScanMask(&scan, mask.c_str());
  std::vector<std::string> names;
  FoundEntry found;
  while (scanNext(&scan, &found)) names.push_back(found.name);
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(Folders, ScanYieldsEveryMatchButNeverDotEntries) {
  temp.writeFile("a.txt", "a");
  temp.writeFile("b.txt", "b");
  temp.writeFile("c.dat", "c");
  createFolder(name("sub").c_str(), nullptr, 0);

  const std::vector<std::string> all = scanAll(name("*"));
  EXPECT_EQ(all, (std::vector<std::string>{name("a.txt"), name("b.txt"), name("c.dat"), name("sub")}));
  for (const std::string& entry : scanAll(name("*.*"))) {
    EXPECT_NE(entry, name(".")) << "the folder itself";
    EXPECT_NE(entry, name("..")) << "the parent";
  }
  EXPECT_EQ(scanAll(name("*.txt")), (std::vector<std::string>{name("a.txt"), name("b.txt")}));
  EXPECT_TRUE(scanAll(name("*.none")).empty());
}

TEST_F(Folders, ScanWithoutMaskFindsNothing) {
  FolderScan scan;
  FoundEntry found;
  EXPECT_FALSE(scanNext(&scan, &found));
  setScanMask(&scan, "");
  EXPECT_FALSE(scanNext(&scan, &found));
}

TEST_F(Folders, AScanCanBeRestartedWithANewMask) {
  temp.writeFile("one.txt", "1");
  FolderScan scan;
  FoundEntry found;
  setScanMask(&scan, name("*.txt").c_str());
  ASSERT_TRUE(scanNext(&scan, &found));
  setScanMask(&scan, name("one.*").c_str());
  ASSERT_TRUE(scanNext(&scan, &found));
  EXPECT_EQ(std::string(found.name), name("one.txt"));
  EXPECT_FALSE(scanNext(&scan, &found));
}

}  // namespace
