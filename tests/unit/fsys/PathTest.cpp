// Path and name utilities: making archive names safe below the destination, refused
// characters, the name, extension and root parts, and double-byte names whose trail
// bytes look like separators.
#include <gtest/gtest.h>

#include <string>

#include "fsys/Encoding.h"
#include "fsys/Path.h"

namespace {

std::u16string widen(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

struct TextCase {
  std::string input;
  std::string expected;
};

TEST(StripUnsafePrefix, RemovesEverythingThatCouldLeaveTheDestination) {
  const TextCase cases[] = {
      {"a\\..\\..\\b\\c", "b\\c"},
      {"C:\\D:\\x", "x"},
      {"\\\\srv\\share\\dir\\f", "dir\\f"},
      {".\\.\\x", "x"},
      {"/etc/x", "etc/x"},
      {"dir\\..\\x", "x"},
      {"dir\\..", "dir\\.."},
      {"..x", "..x"},
      {"..", ""},
      {"..\\..\\x", "x"},
      {"../../x", "x"},
      {"a/b/../../../x", "x"},
      {"C:..\\x", "x"},
      {"C:x", "x"},
      {"\\\\?\\C:\\x", "x"},
      {"//srv/share/x", "srv/share/x"},
      {"\\\\srv", "srv"},
      {"x\\..\\", ""},
      {"a\\..\\..", ""},
      {"dir\\file.txt", "dir\\file.txt"},
      // Dots and blanks that the system folds into "..".
      {".. \\x", "x"},
      {". .\\x", "x"},
      {"a\\.. \\..  \\x", "x"},
      {"a\\. .\\b", "b"},
      {"a/.../b", "b"},
      {"dir\\.. ", ""},
      {". .", ""},
      {"a\\.x\\. y", "a\\.x\\. y"},
  };
  for (const TextCase& c : cases) {
    EXPECT_EQ(std::string(stripUnsafePrefix(c.input.c_str())), c.expected) << c.input;
    const std::u16string wide = widen(c.input);
    EXPECT_EQ(std::u16string(stripUnsafePrefix(wide.c_str())), widen(c.expected)) << c.input;
  }
}

TEST(StripUnsafePrefix, CopiesIntoItsOwnBufferAndBoundsTheCopy) {
  char name[kNameSize] = "C:\\..\\dir\\f";
  EXPECT_EQ(stripUnsafePrefix(name, name), name);
  EXPECT_STREQ(name, "dir\\f");

  const std::string longName = "\\" + std::string(2000, 'n');
  char dest[kNameSize + 1];
  dest[kNameSize] = 'G';
  stripUnsafePrefix(longName.c_str(), dest);
  EXPECT_EQ(std::string(dest), std::string(kNameSize - 1, 'n'));
  EXPECT_EQ(dest[kNameSize], 'G');

  const std::u16string longWide = u"..\\" + std::u16string(1500, u'w');
  wchar16 wideDest[kNameSize + 1];
  wideDest[kNameSize] = 0xBEEF;
  stripUnsafePrefix(longWide.c_str(), wideDest);
  EXPECT_EQ(std::u16string(wideDest), std::u16string(kNameSize - 1, u'w'));
  EXPECT_EQ(wideDest[kNameSize], 0xBEEF);
}

TEST(IsCreatableName, RefusesWhatTheFileSystemRefuses) {
  const struct {
    const char* name;
    bool creatable;
  } cases[] = {
      {"C:\\a", true}, {"a:b", true},     {"ab:c", false},     {"con", true},
      {"", false},     {"a\x01" "b", false}, {"caf\xE9", true}, {"a?b", false},
      {"a*", false},   {"<a>", false},    {"a|b", false},      {"\"a\"", false},
      {"C:\\a:b", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isCreatableName(c.name), c.creatable) << c.name;
}

TEST(ReplaceBadChars, FullSetAlsoRepairsControlAndRedirectionCharacters) {
  const struct {
    const char* input;
    bool fullSet;
    const char* expected;
  } cases[] = {
      {"a<b>:c", true, "a_b__c"},
      {"a<b>:c", false, "a<b>_c"},
      {"C:\\x?\x01\"", true, "C:\\x___"},
      {"C:\\x?\x01\"", false, "C:\\x_\x01\""},
      {"a:", true, "a:"},
  };
  for (const auto& c : cases) {
    char name[32];
    snprintf(name, sizeof(name), "%s", c.input);
    replaceBadChars(name, c.fullSet);
    EXPECT_STREQ(name, c.expected) << c.input << (c.fullSet ? " full" : " wildcards");
    if (c.fullSet) {
      EXPECT_TRUE(isCreatableName(name)) << c.input;
    }
  }
}

TEST(CutNameOff, KeepsTheRootOfDrivesAndOfTheCurrentDrive) {
  const TextCase cases[] = {
      {"dir\\file", "dir"},    {"C:\\dir\\file", "C:\\dir"}, {"C:\\file", "C:\\"},
      {"\\file", "\\"},        {"C:file", "C:"},             {"a/b/c", "a/b"},
      {"file", ""},
  };
  for (const TextCase& c : cases) {
    char name[64];
    snprintf(name, sizeof(name), "%s", c.input.c_str());
    cutNameOff(name);
    EXPECT_EQ(std::string(name), c.expected) << c.input;
  }
}

TEST(RootOfPath, DriveOrServerAndShare) {
  const TextCase cases[] = {
      {"C:\\dir\\f", "C:\\"},
      {"d:x", "d:\\"},
      {"\\\\srv\\share\\dir\\f", "\\\\srv\\share\\"},
      {"\\\\srv\\share", "\\\\srv\\share"},
      {"\\\\srv", ""},
      {"dir\\f", ""},
      {"\\dir", ""},
  };
  for (const TextCase& c : cases) {
    char root[kNameSize] = "junk";
    rootOfPath(c.input.c_str(), root, sizeof(root));
    EXPECT_EQ(std::string(root), c.expected) << c.input;
  }
  char small[5];
  rootOfPath("\\\\server\\share\\x", small, sizeof(small));
  EXPECT_STREQ(small, "\\\\se");
}

TEST(NameParts, NameStartAndExtension) {
  const TextCase starts[] = {
      {"C:file", "file"}, {"file", "file"}, {"dir/", ""}, {"a\\b/c.txt", "c.txt"}, {"", ""},
  };
  for (const TextCase& c : starts) {
    EXPECT_EQ(std::string(nameStart(c.input.c_str())), c.expected) << c.input;
    const std::u16string wide = widen(c.input);
    EXPECT_EQ(std::u16string(nameStart(wide.c_str())), widen(c.expected)) << c.input;
  }
  EXPECT_EQ(extensionOf("dir.d\\file"), nullptr);
  EXPECT_STREQ(extensionOf("a.b.c"), ".c");
  EXPECT_STREQ(extensionOf("dir\\.profile"), ".profile");
  EXPECT_TRUE(extensionIs("setup.EXE", "exe"));
  EXPECT_FALSE(extensionIs("setup.exe.txt", "exe"));
  EXPECT_FALSE(extensionIs("exe", "exe"));

  char path[kNameSize];
  copyPathPart("dir\\sub/file.txt", path, sizeof(path));
  EXPECT_STREQ(path, "dir\\sub/");
  copyPathPart("C:file", path, sizeof(path));
  EXPECT_STREQ(path, "C:");
  const char* empty = "";
  EXPECT_EQ(lastCharOf(empty), empty);
  EXPECT_STREQ(lastCharOf("abc"), "c");
}

TEST(Classification, DrivesAndWildcards) {
  EXPECT_TRUE(hasDriveLetter("c:\\x"));
  EXPECT_TRUE(hasDriveLetter("Z:"));
  EXPECT_FALSE(hasDriveLetter("1:\\x"));
  EXPECT_FALSE(hasDriveLetter(":x"));
  EXPECT_FALSE(hasDriveLetter(""));
  // A non-empty wide name decides alone.
  EXPECT_FALSE(hasWildcards("a*", u"ab"));
  EXPECT_TRUE(hasWildcards("ab", u"a?"));
  EXPECT_TRUE(hasWildcards("a?", u""));
  EXPECT_TRUE(hasWildcards("*", nullptr));
  EXPECT_FALSE(hasWildcards(nullptr, nullptr));
}

TEST(SplitVersionSuffix, NarrowFirstThenWide) {
  char name[32] = "file.txt;12";
  EXPECT_EQ(splitVersionSuffix(name, nullptr, true), 12u);
  EXPECT_STREQ(name, "file.txt");

  char other[32] = "a;b";
  EXPECT_EQ(splitVersionSuffix(other, nullptr, true), 0u);
  EXPECT_STREQ(other, "a");

  char kept[32] = "x;3";
  wchar16 keptWide[32] = u"x;4";
  EXPECT_EQ(splitVersionSuffix(kept, keptWide, false), 3u);
  EXPECT_STREQ(kept, "x;3");
  EXPECT_EQ(std::u16string(keptWide), u"x;4");

  char plain[32] = "x";
  wchar16 wide[32] = u"x;7z";
  EXPECT_EQ(splitVersionSuffix(plain, wide, true), 7u);
  EXPECT_EQ(std::u16string(wide), u"x");
}

TEST(ToBackslashes, InPlaceOrIntoABufferThatFits) {
  char name[16] = "a/b\\c/";
  EXPECT_STREQ(toBackslashes(name), "a\\b\\c\\");
  char source[16] = "x/y";
  char dest[4] = "old";
  EXPECT_STREQ(toBackslashes(source, dest, sizeof(dest)), "x\\y");
  EXPECT_STREQ(source, "x/y");
  char small[3] = "zz";
  EXPECT_STREQ(toBackslashes(source, small, sizeof(small)), "");
}

TEST(FullPathOf, MakesARelativeNameAbsolute) {
  char full[kNameSize];
  fullPathOf("some-name.txt", full, sizeof(full));
  const std::string result = full;
  ASSERT_GT(result.size(), std::string("some-name.txt").size());
  EXPECT_EQ(result.substr(result.size() - 13), "some-name.txt");
}

#ifdef _WIN32
TEST(WideToAnsi, MissingCharactersBecomeAQuestionMarkThatIsRefused) {
  char narrow[16];
  ASSERT_TRUE(wideToAnsi(u"\u03A9.txt", narrow, sizeof(narrow)));
  EXPECT_STREQ(narrow, "?.txt");
  EXPECT_FALSE(isCreatableName(narrow));
}
#endif

// 0x95 0x5C is one character of a double-byte code page whose trail byte is a backslash.
class DoubleBytePaths : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = currentLeadByteTable();
    LeadByteTable table = {};
    for (int c = 0x81; c <= 0x9F; c++) table.lead[c] = true;
    table.doubleByteCodePage = true;
    setLeadByteTable(table);
  }
  void TearDown() override { setLeadByteTable(saved_); }

 private:
  LeadByteTable saved_;
};

TEST_F(DoubleBytePaths, TrailBackslashIsNoSeparator) {
  const char* name = "dir\\\x95\x5C.txt";
  EXPECT_STREQ(nameStart(name), "\x95\x5C.txt");
  EXPECT_STREQ(extensionOf(name), ".txt");
  EXPECT_STREQ(lastCharOf("a\x95\x5C"), "\x95\x5C");
  EXPECT_STREQ(nameStart("\x95\x5C"), "\x95\x5C");

  char cut[32] = "dir\\\x95\x5C";
  cutNameOff(cut);
  EXPECT_STREQ(cut, "dir");
  char whole[32] = "\x95\x5C\\f";
  cutNameOff(whole);
  EXPECT_STREQ(whole, "\x95\x5C");
}

TEST_F(DoubleBytePaths, TrailBytesAreNotRepairedOrConverted) {
  char name[32] = "\x95|a|\x95/b:";
  replaceBadChars(name, true);
  EXPECT_STREQ(name, "\x95|a_\x95/b_");
  char slashes[32] = "\x95/x/";
  EXPECT_STREQ(toBackslashes(slashes), "\x95/x\\");
  char versioned[32] = "a;1\x95;";
  EXPECT_EQ(splitVersionSuffix(versioned, nullptr, true), 1u);
  EXPECT_STREQ(versioned, "a");
}

}  // namespace

namespace {

TEST(NamesItsOwnFolder, OnlyNamesThatLeadBackToTheFolder) {
  for (const char* name : {"", ".", "./", ".\\.", "a/..", "a\\b\\..\\..", "a/./../.", "a/../b/.."})
    EXPECT_TRUE(namesItsOwnFolder(name)) << name;
  for (const char* name : {"a", "a/.", "..a", "a..", ".a", "a/../b", "a/b/.."})
    EXPECT_FALSE(namesItsOwnFolder(name)) << name;
}

}  // namespace
