// Behaviour that only the Win32 backend has: the wide path for names outside the ANSI
// code page, the read-only attribute, short aliases, file times through SetFileTime and
// FindFirstFile, delayed deletion, and the corners of the Win32 calls the backend wraps.
#ifdef _WIN32

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "platform/Platform.h"
#include "support/BackendFiles.h"

namespace {

// A fresh folder under the system's temporary folder, removed with its files afterwards.
class Win32Backend : public ::testing::Test {
 protected:
  void SetUp() override {
    char temp[MAX_PATH];
    ASSERT_TRUE(plat::tempPath(temp, sizeof(temp)));
    folder_ = std::string(temp) + "vokw32-" + std::to_string(GetCurrentProcessId()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
    ASSERT_EQ(plat::createFolder(folder_.c_str(), nullptr), plat::kFolderCreated);
  }

  void TearDown() override {
    WIN32_FIND_DATAW found;
    const std::wstring base = widen(folder_) + L"\\";
    HANDLE h = FindFirstFileW((base + L"*").c_str(), &found);
    if (h != INVALID_HANDLE_VALUE) {
      do {
        const std::wstring path = base + found.cFileName;
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(path.c_str());
      } while (FindNextFileW(h, &found));
      FindClose(h);
    }
    RemoveDirectoryA(folder_.c_str());
  }

  static std::wstring widen(const std::string& s) { return std::wstring(s.begin(), s.end()); }

  std::string path(const char* name) const { return folder_ + "\\" + name; }

  std::string folder_;
};

TEST_F(Win32Backend, RunsOnTheNtFamily) { EXPECT_TRUE(plat::useWideApi()); }

TEST_F(Win32Backend, NameOutsideTheAnsiCodePageTravelsTheWidePath) {
  // Greek capital omega and Cyrillic zhe: no single-byte Western code page has both.
  const std::wstring wideName = widen(folder_) + L"\\\x03A9\x0416.txt";
  const wchar16* wide = reinterpret_cast<const wchar16*>(wideName.c_str());
  char narrow[1024];
  ASSERT_TRUE(plat::wideToAnsi(wide, narrow, sizeof(narrow)));
  wchar16 roundTrip[1024];
  ASSERT_TRUE(plat::ansiToWide(narrow, roundTrip, 1024));
  EXPECT_NE(std::u16string(roundTrip), std::u16string(wide)) << "the narrow name is lossy";

  plat::FileHandle h = plat::createAlways(narrow, wide);
  ASSERT_NE(h, plat::kInvalidFile);
  uint32_t written = 0;
  ASSERT_TRUE(plat::writeFile(h, "omega", 5, &written));
  EXPECT_EQ(written, 5u);
  ASSERT_TRUE(plat::closeFile(h));

  // The system holds the real name, not the lossy narrow one.
  EXPECT_NE(GetFileAttributesW(wideName.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_NE(plat::getAttributes(narrow, wide), plat::kNoAttributes);

  plat::FindData found;
  plat::FindHandle search = plat::findFirst(narrow, wide, &found);
  ASSERT_NE(search, plat::kInvalidFind);
  EXPECT_EQ(std::u16string(found.wideName), u"\x03A9\x0416.txt");
  EXPECT_EQ(found.size, 5u);
  EXPECT_FALSE(plat::findNext(search, &found));
  plat::findClose(search);

  h = plat::openExisting(narrow, wide, false, false);
  ASSERT_NE(h, plat::kInvalidFile);
  char back[8] = {};
  EXPECT_EQ(plat::readFile(h, back, sizeof(back)), 5);
  EXPECT_EQ(std::string(back), "omega");
  plat::closeFile(h);

  EXPECT_TRUE(plat::deleteFile(narrow, wide));
  EXPECT_EQ(GetFileAttributesW(wideName.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(Win32Backend, WideFolderScanReportsEveryNameAndItsNarrowForm) {
  const std::wstring base = widen(folder_) + L"\\";
  for (const wchar_t* name : {L"plain.txt", L"\x00E9t\x00E9.txt", L"\x03A9.txt"})
    CloseHandle(CreateFileW((base + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0,
                            nullptr));
  const std::wstring pattern = base + L"*.txt";
  plat::FindData found;
  plat::FindHandle search = plat::findFirst(
      "unused", reinterpret_cast<const wchar16*>(pattern.c_str()), &found);
  ASSERT_NE(search, plat::kInvalidFind);
  int seen = 0;
  do {
    ++seen;
    char expected[1024];
    ASSERT_TRUE(plat::wideToAnsi(found.wideName, expected, sizeof(expected)));
    EXPECT_STREQ(found.name, expected);
  } while (plat::findNext(search, &found));
  plat::findClose(search);
  EXPECT_EQ(seen, 3);
}

TEST_F(Win32Backend, ReadOnlyFileRefusesDeletionUntilCleared) {
  const std::string name = path("locked.txt");
  makeBackendFile(name);
  ASSERT_TRUE(plat::setAttributes(name.c_str(), nullptr, plat::kAttrReadOnly));
  EXPECT_NE(plat::getAttributes(name.c_str(), nullptr) & plat::kAttrReadOnly, 0u);

  // Whether opening for writing is refused too depends on the host (an emulator run by
  // an administrator may allow it); refusing deletion is what the bit guarantees.
  EXPECT_FALSE(plat::deleteFile(name.c_str(), nullptr));
  plat::FileHandle h = plat::openExisting(name.c_str(), nullptr, false, false);
  EXPECT_NE(h, plat::kInvalidFile);
  plat::closeFile(h);

  ASSERT_TRUE(plat::setAttributes(name.c_str(), nullptr, 0));
  EXPECT_EQ(plat::getAttributes(name.c_str(), nullptr) & plat::kAttrReadOnly, 0u);
  EXPECT_TRUE(plat::deleteFile(name.c_str(), nullptr));
}

TEST_F(Win32Backend, ShortAliasFindsTheLongName) {
  const std::string name = path("a rather long file name.text");
  makeBackendFile(name);
  plat::FindData found;
  plat::FindHandle search = plat::findFirst(name.c_str(), nullptr, &found);
  ASSERT_NE(search, plat::kInvalidFind);
  plat::findClose(search);
  EXPECT_STREQ(found.name, "a rather long file name.text");
  if (found.shortName[0] == 0) GTEST_SKIP() << "the file system gives no short names";

  const std::string alias = path(found.shortName);
  plat::FindData byAlias;
  search = plat::findFirst(alias.c_str(), nullptr, &byAlias);
  ASSERT_NE(search, plat::kInvalidFind) << found.shortName;
  plat::findClose(search);
  EXPECT_STREQ(byAlias.name, "a rather long file name.text");
  EXPECT_STREQ(byAlias.shortName, found.shortName);
}

TEST_F(Win32Backend, FileTimesSetOnAHandleAreWhatASearchReports) {
  const std::string name = path("times.bin");
  makeBackendFile(name);
  // 2021-06-15 and 2009-02-13 in file-time units, with odd 100-ns remainders.
  const FileTime modified = 132683652001234567ULL;
  const FileTime accessed = 128790873001111111ULL;

  plat::FileHandle h = plat::openExisting(name.c_str(), nullptr, true, false);
  ASSERT_NE(h, plat::kInvalidFile);
  ASSERT_TRUE(plat::setFileTimes(h, nullptr, &accessed, &modified));
  ASSERT_TRUE(plat::closeFile(h));

  plat::FindData found;
  plat::FindHandle search = plat::findFirst(name.c_str(), nullptr, &found);
  ASSERT_NE(search, plat::kInvalidFind);
  plat::findClose(search);
  EXPECT_EQ(found.modified, modified);
  EXPECT_EQ(found.accessed, accessed);

  // A null time leaves the stored one alone.
  const FileTime later = modified + 10000000;
  h = plat::openExisting(name.c_str(), nullptr, true, false);
  ASSERT_NE(h, plat::kInvalidFile);
  ASSERT_TRUE(plat::setFileTimes(h, nullptr, &later, nullptr));
  plat::closeFile(h);
  search = plat::findFirst(name.c_str(), nullptr, &found);
  ASSERT_NE(search, plat::kInvalidFind);
  plat::findClose(search);
  EXPECT_EQ(found.modified, modified);
  EXPECT_EQ(found.accessed, later);
}

TEST_F(Win32Backend, FolderTimesAreSetThroughABackupSemanticsHandle) {
  const std::string sub = path("sub");
  ASSERT_EQ(plat::createFolder(sub.c_str(), nullptr), plat::kFolderCreated);
  const FileTime modified = 132683652007654321ULL;
  ASSERT_TRUE(plat::setFolderTimes(sub.c_str(), nullptr, nullptr, &modified));
  plat::FindData found;
  plat::FindHandle search = plat::findFirst(sub.c_str(), nullptr, &found);
  ASSERT_NE(search, plat::kInvalidFind);
  plat::findClose(search);
  EXPECT_NE(found.attributes & plat::kAttrFolder, 0u);
  EXPECT_EQ(found.modified, modified);
  RemoveDirectoryA(sub.c_str());
}

TEST_F(Win32Backend, DeleteAtRestartLeavesTheFileInPlaceForNow) {
  const std::string name = path("later.tmp");
  makeBackendFile(name);
  plat::deleteAtRestart(name.c_str());  // may be refused without the right to schedule it
  EXPECT_NE(plat::getAttributes(name.c_str(), nullptr), plat::kNoAttributes);
  plat::deleteAtRestart(path("never there.tmp").c_str());  // a missing name is no crash either
}

TEST_F(Win32Backend, SeekReachesPositionsWhoseLowHalfLooksLikeTheErrorValue) {
  const std::string name = path("sparse.bin");
  makeBackendFile(name);
  plat::FileHandle h = plat::openExisting(name.c_str(), nullptr, true, false);
  ASSERT_NE(h, plat::kInvalidFile);
  struct Case {
    int64_t offset;
    plat::SeekOrigin origin;
    int64_t expected;
  };
  const Case cases[] = {
      {0xFFFFFFFFLL, plat::kSeekBegin, 0xFFFFFFFFLL},   // low half 0xFFFFFFFF, no error
      {0x100000005LL, plat::kSeekBegin, 0x100000005LL},  // the high half is passed on
      {-5, plat::kSeekCurrent, 0x100000000LL},
      {-1, plat::kSeekEnd, 3},
  };
  for (const Case& c : cases) {
    // A stale error code from earlier work must not turn a good seek into a failure.
    plat::setLastError(ERROR_ACCESS_DENIED);
    EXPECT_EQ(plat::seekFile(h, c.offset, c.origin), c.expected) << c.offset;
  }
  EXPECT_EQ(plat::seekFile(h, -10, plat::kSeekBegin), -1);
  plat::closeFile(h);
}

TEST_F(Win32Backend, CreateFolderTellsAMissingParentFromOtherFailures) {
  EXPECT_EQ(plat::createFolder(path("no\\such").c_str(), nullptr), plat::kFolderParentMissing);
  EXPECT_EQ(plat::createFolder(folder_.c_str(), nullptr), plat::kFolderFailed);
  const std::wstring wide = widen(folder_) + L"\\\x03A9";
  EXPECT_EQ(plat::createFolder("unused", reinterpret_cast<const wchar16*>(wide.c_str())),
            plat::kFolderCreated);
  EXPECT_NE(GetFileAttributesW(wide.c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
  RemoveDirectoryW(wide.c_str());
}

TEST(Win32Text, UpperCaseOfOneByteAtEitherPointerWidth) {
  EXPECT_EQ(plat::upperAnsiByte('a'), 'A');
  EXPECT_EQ(plat::upperAnsiByte('Z'), 'Z');
  EXPECT_EQ(plat::upperAnsiByte('1'), '1');
  EXPECT_EQ(plat::upperAnsiByte(0), 0);
  if (GetACP() == 1252) {
    EXPECT_EQ(plat::upperAnsiByte(0xE9), 0xC9);  // e acute
    EXPECT_EQ(plat::upperAnsiByte(0xFF), 0x9F);  // y diaeresis
  }
}

TEST(Win32Text, OemConversionsStayInsideTheDestination) {
  char dest[8];
  memset(dest, 'x', sizeof(dest));
  plat::oemToAnsi("abcdefghijkl", dest, 4);
  EXPECT_STREQ(dest, "abc");
  EXPECT_EQ(dest[4], 'x');
  memset(dest, 'x', sizeof(dest));
  plat::ansiToOem("abcdefghijkl", dest, 5);
  EXPECT_STREQ(dest, "abcd");
  EXPECT_EQ(dest[5], 'x');

  if (GetOEMCP() == 437 && GetACP() == 1252) {
    char text[] = "caf\x82";  // e acute in code page 437
    plat::oemToAnsi(text, text, sizeof(text));
    EXPECT_STREQ(text, "caf\xE9");
    plat::ansiToOem(text, text, sizeof(text));
    EXPECT_STREQ(text, "caf\x82");
  }
}

TEST(Win32Text, PrefixComparisonStopsAtTheEndOfEitherText) {
  struct Case {
    const char* a;
    const char* b;
    int n;
    bool same;
  } const cases[] = {
      {"README.TXT", "readme.txt", -1, true}, {"abc", "ABC", 10, true},
      {"abcX", "ABCy", 3, true},              {"ab", "abc", 5, false},
      {"ab", "abc", 2, true},                 {"abc", "abd", -1, false},
      {"", "", 4, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(plat::sameTextNoCase(c.a, c.b, c.n), c.same) << c.a << " " << c.b << " " << c.n;
}

TEST(Win32Text, MissingCharactersBecomeQuestionMarksNotLookAlikes) {
  if (GetACP() == CP_UTF8) GTEST_SKIP() << "a UTF-8 code page holds every character";
  // Fullwidth solidus, fullwidth colon, fullwidth reverse solidus, Greek omega: a best-fit
  // mapping would turn the first three into path syntax.
  char narrow[16];
  ASSERT_TRUE(plat::wideToAnsi(u"a\uFF0Fb\uFF1Ac\uFF3C\u03A9", narrow, sizeof(narrow)));
  EXPECT_STREQ(narrow, "a?b?c??");
}

TEST(Win32Text, WideToAnsiThatDoesNotFitLeavesATerminatedEmptyText) {
  char dest[4];
  memset(dest, 'x', sizeof(dest));
  EXPECT_FALSE(plat::wideToAnsi(u"abcdef", dest, sizeof(dest)));
  EXPECT_EQ(dest[0], 0);
  wchar16 wide[3] = {u'x', u'x', u'x'};
  EXPECT_FALSE(plat::ansiToWide("abc", wide, 3));
  EXPECT_EQ(wide[0], 0);
}

TEST(Win32Process, TextResultsThatDoNotFitAreFailures) {
  char small[4];
  EXPECT_FALSE(plat::moduleFileName(small, sizeof(small)));
  EXPECT_EQ(small[0], 0);
  EXPECT_FALSE(plat::currentDirectory(small, sizeof(small)));
  EXPECT_FALSE(plat::tempPath(small, sizeof(small)));

  char full[MAX_PATH];
  ASSERT_TRUE(plat::moduleFileName(full, sizeof(full)));
  EXPECT_NE(std::string(full).find(".exe"), std::string::npos);

  ASSERT_TRUE(plat::setEnv("VOK_W32_TEST", "0123456789"));
  EXPECT_FALSE(plat::getEnv("VOK_W32_TEST", small, sizeof(small)));
  ASSERT_TRUE(plat::setEnv("VOK_W32_TEST", ""));
  char value[16] = "stale";
  EXPECT_TRUE(plat::getEnv("VOK_W32_TEST", value, sizeof(value)));
  EXPECT_STREQ(value, "");
  ASSERT_TRUE(plat::setEnv("VOK_W32_TEST", nullptr));
  EXPECT_FALSE(plat::getEnv("VOK_W32_TEST", value, sizeof(value)));
}

TEST(Win32Time, CalendarFieldsOutsideTheSystemRangeAreRefused) {
  FileTime t = 0;
  TimeValue v;
  v.year = 1601 + 65536;  // would wrap to 1601 in a 16-bit field
  v.month = 1;
  v.day = 1;
  EXPECT_FALSE(plat::calendarToFileTime(v, &t));
  v.year = 2023;
  v.month = 2;
  v.day = 29;
  EXPECT_FALSE(plat::calendarToFileTime(v, &t));
  v.year = 1601;
  v.month = 1;
  v.day = 1;
  ASSERT_TRUE(plat::calendarToFileTime(v, &t));
  EXPECT_EQ(t, 0u);
}

}  // namespace

#endif  // _WIN32
