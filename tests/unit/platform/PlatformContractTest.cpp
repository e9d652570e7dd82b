// The contract of the platform layer, as the rest of the module relies on it. The same
// tests run against the POSIX backend natively and the Win32 backend under Wine; the few
// places where the two legitimately differ (the OEM and ANSI code pages) say so.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "base/ExitStatus.h"
#include "base/RunState.h"
#include "platform/Platform.h"
#include "support/BackendFiles.h"
#include "support/ScriptedUi.h"
#include "support/TempFolder.h"
#include "support/TestTimes.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

#ifdef _WIN32
const char kSep = '\\';
#else
const char kSep = '/';
#endif

// Wine keeps no read-only bit on folders (it maps the bit to permissions, and only for
// files); Windows and the POSIX backend do.
bool folderKeepsNoReadOnlyBit() {
#ifdef _WIN32
  return GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
#else
  return false;
#endif
}

// A symbolic link at `link` to `target`; false where this system or account cannot make one.
bool makeLink(const std::string& target, const std::string& link, bool folder) {
#ifdef _WIN32
  typedef BOOLEAN(WINAPI * CreateLink)(LPCSTR, LPCSTR, DWORD);
  CreateLink create = reinterpret_cast<CreateLink>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleA("kernel32.dll"), "CreateSymbolicLinkA")));
  // 2: also without the privilege where developer mode allows it.
  return create != nullptr && (create(link.c_str(), target.c_str(), (folder ? 1 : 0) | 2) ||
                               create(link.c_str(), target.c_str(), folder ? 1 : 0));
#else
  (void)folder;
  return symlink(target.c_str(), link.c_str()) == 0;
#endif
}

class PlatformFiles : public ::testing::Test {
 protected:
  // Every name a search for the pattern reports, in order of appearance.
  static std::vector<std::string> search(const std::string& pattern) {
    std::vector<std::string> names;
    plat::FindData found;
    plat::FindHandle h = plat::findFirst(pattern.c_str(), nullptr, &found);
    if (h == plat::kInvalidFind) return names;
    do names.push_back(found.name);
    while (plat::findNext(h, &found));
    plat::findClose(h);
    std::sort(names.begin(), names.end());
    return names;
  }

  static bool lookUp(const std::string& name, plat::FindData* found) {
    plat::FindHandle h = plat::findFirst(name.c_str(), nullptr, found);
    if (h == plat::kInvalidFind) return false;
    plat::findClose(h);
    return true;
  }

  TempFolder temp;
};

TEST_F(PlatformFiles, CreateWriteSeekTruncateReadAndDelete) {
  const std::string name = temp.moduleName("data.bin");
  plat::FileHandle h = plat::createAlways(name.c_str(), nullptr);
  ASSERT_NE(h, plat::kInvalidFile);
  uint32_t written = 0;
  ASSERT_TRUE(plat::writeFile(h, "hello world", 11, &written));
  EXPECT_EQ(plat::seekFile(h, 0, plat::kSeekEnd), 11);
  EXPECT_EQ(plat::seekFile(h, 6, plat::kSeekBegin), 6);
  char buffer[16] = {};
  EXPECT_EQ(plat::readFile(h, buffer, sizeof buffer), 5);
  EXPECT_EQ(std::string(buffer, 5), "world");
  EXPECT_EQ(plat::readFile(h, buffer, sizeof buffer), 0) << "end of file";
  EXPECT_EQ(plat::seekFile(h, -6, plat::kSeekCurrent), 5);
  ASSERT_TRUE(plat::setEndOfFile(h));
  EXPECT_EQ(plat::seekFile(h, 0, plat::kSeekEnd), 5);
  EXPECT_EQ(plat::fileKind(h), plat::kFileDisk);
  ASSERT_TRUE(plat::closeFile(h));

  // Beyond the end a seek succeeds; before the start it fails.
  h = plat::openExisting(name.c_str(), nullptr, false, false);
  ASSERT_NE(h, plat::kInvalidFile);
  EXPECT_EQ(plat::seekFile(h, -1, plat::kSeekBegin), -1);
  EXPECT_EQ(plat::seekFile(h, 0, plat::kSeekBegin), 0);
  EXPECT_EQ(plat::readFile(h, buffer, sizeof buffer), 5);
  EXPECT_EQ(std::string(buffer, 5), "hello");
  ASSERT_TRUE(plat::closeFile(h));
  EXPECT_EQ(temp.readFile("data.bin"), "hello");

  EXPECT_TRUE(plat::deleteFile(name.c_str(), nullptr));
  EXPECT_FALSE(temp.exists("data.bin"));
  EXPECT_FALSE(plat::deleteFile(name.c_str(), nullptr));
  EXPECT_EQ(plat::openExisting(name.c_str(), nullptr, false, false), plat::kInvalidFile);
}

TEST_F(PlatformFiles, CreateAlwaysTruncatesAnExistingFile) {
  temp.writeFile("old.txt", "a longer old content");
  const std::string name = temp.moduleName("old.txt");
  makeBackendFile(name, "new");
  EXPECT_EQ(temp.readFile("old.txt"), "new");
}

// Another account may plant a link where an output is about to be created: the file it
// points to must not be overwritten, and removing a tree removes links, not their targets.
TEST_F(PlatformFiles, LinksAreNeitherWrittenThroughNorEmptiedThrough) {
  temp.writeFile("victim.txt", "precious");
  plat::createFolder(temp.name("elsewhere").c_str(), nullptr);
  temp.writeFile("elsewhere/keep.txt", "keep");
  plat::createFolder(temp.name("tree").c_str(), nullptr);
  if (!makeLink(temp.name("victim.txt"), temp.name("planted.txt"), false) ||
      !makeLink(temp.name("elsewhere"), temp.name("tree") + kSep + "inner", true))
    GTEST_SKIP() << "this system or account cannot make symbolic links";
#ifdef _WIN32
  // Wine makes its links as host links and reports the target's attributes, no reparse
  // point, so the module cannot tell them from files there.
  if (GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr)
    GTEST_SKIP() << "Wine's symbolic links show no reparse-point attribute";
#endif

  EXPECT_EQ(plat::createAlways(temp.name("planted.txt").c_str(), nullptr), plat::kInvalidFile);
  EXPECT_EQ(temp.readFile("victim.txt"), "precious");

  EXPECT_TRUE(plat::removeTree(temp.name("tree").c_str()));
  EXPECT_FALSE(temp.exists("tree"));
  EXPECT_EQ(temp.readFile("elsewhere/keep.txt"), "keep");
}

TEST_F(PlatformFiles, AFileOpenedForReadingRefusesWrites) {
  temp.writeFile("r.txt", "keep");
  plat::FileHandle h = plat::openExisting(temp.moduleName("r.txt").c_str(), nullptr, false, true);
  ASSERT_NE(h, plat::kInvalidFile);
  uint32_t written = 77;
  EXPECT_FALSE(plat::writeFile(h, "xx", 2, &written));
  EXPECT_EQ(written, 0u);
  plat::closeFile(h);
  EXPECT_EQ(temp.readFile("r.txt"), "keep");

  h = plat::openExisting(temp.moduleName("r.txt").c_str(), nullptr, true, false);
  ASSERT_NE(h, plat::kInvalidFile);
  EXPECT_TRUE(plat::writeFile(h, "xx", 2, &written));
  plat::closeFile(h);
  EXPECT_EQ(temp.readFile("r.txt"), "xxep");
}

TEST_F(PlatformFiles, BothSeparatorsReachTheSameFile) {
  ASSERT_EQ(plat::createFolder(temp.moduleName("sub").c_str(), nullptr), plat::kFolderCreated);
  makeBackendFile(temp.path() + "\\sub\\x.txt", "x");
  plat::FileHandle h = plat::openExisting((temp.path() + "/sub/x.txt").c_str(), nullptr, false, false);
  ASSERT_NE(h, plat::kInvalidFile);
  plat::closeFile(h);
  EXPECT_EQ(temp.readFile(std::string("sub") + kSep + "x.txt"), "x");
}

TEST_F(PlatformFiles, AFolderIsNotOpenedAsAFile) {
  EXPECT_EQ(plat::openExisting(temp.path().c_str(), nullptr, false, false), plat::kInvalidFile);
}

TEST_F(PlatformFiles, WideNameRoundTrip) {
  // Greek capital omega, Cyrillic zhe, the euro sign and a character outside the basic
  // plane (a surrogate pair): no single-byte code page holds them all.
  const std::u16string leaf = u"\u03A9\u0436\u20AC-\U0001F600.txt";
  wchar16 folder[1024];
  ASSERT_TRUE(plat::ansiToWide((temp.path() + kSep).c_str(), folder, 1024));
  const std::u16string wide = std::u16string(folder) + leaf;

  plat::FileHandle h = plat::createAlways("", wide.c_str());
  ASSERT_NE(h, plat::kInvalidFile);
  uint32_t written = 0;
  ASSERT_TRUE(plat::writeFile(h, "wide", 4, &written));
  ASSERT_TRUE(plat::closeFile(h));

  h = plat::openExisting("", wide.c_str(), false, false);
  ASSERT_NE(h, plat::kInvalidFile);
  char buffer[8] = {};
  EXPECT_EQ(plat::readFile(h, buffer, sizeof buffer), 4);
  plat::closeFile(h);

  EXPECT_EQ(plat::getAttributes("", wide.c_str()) & plat::kAttrFolder, 0u);
  const std::u16string widePattern = std::u16string(folder) + u"*";
  plat::FindData found;
  plat::FindHandle f = plat::findFirst("", widePattern.c_str(), &found);
  ASSERT_NE(f, plat::kInvalidFind);
  EXPECT_EQ(std::u16string(found.wideName), leaf);
  EXPECT_EQ(found.size, 4u);
  EXPECT_FALSE(plat::findNext(f, &found));
  plat::findClose(f);
#ifndef _WIN32
  EXPECT_TRUE(temp.exists("\xCE\xA9\xD0\xB6\xE2\x82\xAC-\xF0\x9F\x98\x80.txt")) << "stored as UTF-8";
#endif
  EXPECT_TRUE(plat::deleteFile("", wide.c_str()));
  EXPECT_EQ(plat::getAttributes("", wide.c_str()), plat::kNoAttributes);
}

TEST_F(PlatformFiles, ReadOnlyAttributeOfFilesAndFolders) {
  makeBackendFile(temp.moduleName("f.txt"), "f");
  const std::string file = temp.moduleName("f.txt");
  const std::string folder = temp.moduleName("d");
  ASSERT_EQ(plat::createFolder(folder.c_str(), nullptr), plat::kFolderCreated);

  EXPECT_EQ(plat::getAttributes(file.c_str(), nullptr) & (plat::kAttrReadOnly | plat::kAttrFolder), 0u);
  EXPECT_NE(plat::getAttributes(file.c_str(), nullptr) & plat::kAttrArchive, 0u);
  EXPECT_EQ(plat::getAttributes(folder.c_str(), nullptr) & (plat::kAttrReadOnly | plat::kAttrFolder),
            plat::kAttrFolder);
  EXPECT_EQ(plat::getAttributes(temp.moduleName("none").c_str(), nullptr), plat::kNoAttributes);
  EXPECT_FALSE(plat::setAttributes(temp.moduleName("none").c_str(), nullptr, 0));

  for (const std::string& name : {file, folder}) {
    if (name == folder && folderKeepsNoReadOnlyBit()) continue;
    ASSERT_TRUE(plat::setAttributes(name.c_str(), nullptr, plat::kAttrReadOnly)) << name;
    EXPECT_NE(plat::getAttributes(name.c_str(), nullptr) & plat::kAttrReadOnly, 0u) << name;
    plat::FindData found;
    ASSERT_TRUE(lookUp(name, &found));
    EXPECT_NE(found.attributes & plat::kAttrReadOnly, 0u) << name;
    ASSERT_TRUE(plat::setAttributes(name.c_str(), nullptr, 0)) << name;
    EXPECT_EQ(plat::getAttributes(name.c_str(), nullptr) & plat::kAttrReadOnly, 0u) << name;
  }
  EXPECT_NE(plat::getAttributes(folder.c_str(), nullptr) & plat::kAttrFolder, 0u);
}

TEST_F(PlatformFiles, TimesSetOnAHandleAreWhatASearchReports) {
  const std::string name = temp.moduleName("t.txt");
  const FileTime modified = 132274532961234567ULL;  // 2020-02-29 12:34:56.1234567 UTC
  const FileTime accessed = 133889384100000000ULL;  // 2025-04-12 13:33:30 UTC
  plat::FileHandle h = plat::createAlways(name.c_str(), nullptr);
  ASSERT_NE(h, plat::kInvalidFile);
  ASSERT_TRUE(plat::setFileTimes(h, nullptr, &accessed, &modified));
  ASSERT_TRUE(plat::closeFile(h));
  plat::FindData found;
  ASSERT_TRUE(lookUp(name, &found));
  EXPECT_EQ(found.modified, modified);
  EXPECT_EQ(found.accessed, accessed);

  // A null time leaves that time as it is.
  const FileTime later = modified + 10000000ULL * 3600;
  h = plat::openExisting(name.c_str(), nullptr, true, false);
  ASSERT_NE(h, plat::kInvalidFile);
  ASSERT_TRUE(plat::setFileTimes(h, nullptr, nullptr, &later));
  ASSERT_TRUE(plat::closeFile(h));
  ASSERT_TRUE(lookUp(name, &found));
  EXPECT_EQ(found.modified, later);
  EXPECT_EQ(found.accessed, accessed);

  const std::string folder = temp.moduleName("d");
  ASSERT_EQ(plat::createFolder(folder.c_str(), nullptr), plat::kFolderCreated);
  ASSERT_TRUE(plat::setFolderTimes(folder.c_str(), nullptr, nullptr, &modified));
  ASSERT_TRUE(lookUp(folder, &found));
  EXPECT_EQ(found.modified, modified);
  EXPECT_FALSE(plat::setFolderTimes(temp.moduleName("none").c_str(), nullptr, nullptr, &modified));
}

TEST_F(PlatformFiles, CreateFolderTellsCreatedExistingAndMissingParent) {
  const std::string a = temp.moduleName("a");
  EXPECT_EQ(plat::createFolder(a.c_str(), nullptr), plat::kFolderCreated);
  EXPECT_EQ(plat::createFolder(a.c_str(), nullptr), plat::kFolderFailed) << "exists";
  EXPECT_EQ(plat::createFolder(temp.moduleName("x\\y").c_str(), nullptr), plat::kFolderParentMissing);
  makeBackendFile(temp.moduleName("file"), "");
  EXPECT_EQ(plat::createFolder(temp.moduleName("file").c_str(), nullptr), plat::kFolderFailed);
  EXPECT_EQ(plat::createFolder(temp.moduleName("a\\b").c_str(), nullptr), plat::kFolderCreated);
}

TEST_F(PlatformFiles, SearchesMatchWildcardsAndNeverReportDotEntries) {
  for (const char* leaf : {"a.txt", "b.txt", "c.dat", "ab.txt.bak"}) makeBackendFile(temp.moduleName(leaf), "12345");
  ASSERT_EQ(plat::createFolder(temp.moduleName("d").c_str(), nullptr), plat::kFolderCreated);

  struct Case {
    const char* mask;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {"*", {"a.txt", "ab.txt.bak", "b.txt", "c.dat", "d"}},
      {"*.*", {"a.txt", "ab.txt.bak", "b.txt", "c.dat", "d"}},
      {"*.txt", {"a.txt", "b.txt"}},
      {"?.dat", {"c.dat"}},
      {"a*", {"a.txt", "ab.txt.bak"}},
      {"*.none", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(search(temp.moduleName(c.mask)), c.names) << c.mask;

  plat::FindData found;
  ASSERT_TRUE(lookUp(temp.moduleName("b.txt"), &found));
  EXPECT_STREQ(found.name, "b.txt") << "only the name part";
#ifdef _WIN32
  EXPECT_EQ(found.wideName[0], 0) << "a search on the narrow name reports no wide name";
#else
  EXPECT_EQ(std::u16string(found.wideName), u"b.txt");
#endif
  EXPECT_EQ(found.size, 5u);
  EXPECT_EQ(found.attributes & plat::kAttrFolder, 0u);
  ASSERT_TRUE(lookUp(temp.moduleName("d"), &found));
  EXPECT_NE(found.attributes & plat::kAttrFolder, 0u);
  EXPECT_FALSE(lookUp(temp.moduleName("missing.txt"), &found));

  plat::FindHandle single = plat::findFirst(temp.moduleName("a.txt").c_str(), nullptr, &found);
  ASSERT_NE(single, plat::kInvalidFind);
  EXPECT_FALSE(plat::findNext(single, &found)) << "a look-up has one entry";
  plat::findClose(single);
  EXPECT_EQ(plat::findFirst(temp.moduleName("nothing\\*").c_str(), nullptr, &found), plat::kInvalidFind);
}

TEST_F(PlatformFiles, MoveRenamesButNeverReplaces) {
  makeBackendFile(temp.moduleName("from"), "1");
  makeBackendFile(temp.moduleName("taken"), "2");
  EXPECT_FALSE(plat::moveFile(temp.moduleName("from").c_str(), temp.moduleName("taken").c_str()));
  EXPECT_EQ(temp.readFile("taken"), "2");
  EXPECT_TRUE(plat::moveFile(temp.moduleName("from").c_str(), temp.moduleName("to").c_str()));
  EXPECT_EQ(temp.readFile("to"), "1");
  EXPECT_FALSE(temp.exists("from"));
}

// ---- Text ------------------------------------------------------------------------------

TEST(PlatformText, OemTextRoundTripsThroughAnsi) {
  // e acute, A umlaut and the pound sign exist in the OEM and ANSI code pages of both
  // backends.
  const char oem[] = "caf\x82 \x8E\x9C";
  char ansi[32];
  plat::oemToAnsi(oem, ansi, sizeof ansi);
#ifndef _WIN32
  EXPECT_STREQ(ansi, "caf\xC3\xA9 \xC3\x84\xC2\xA3") << "CP437 in UTF-8";
#endif
  char back[32];
  plat::ansiToOem(ansi, back, sizeof back);
  EXPECT_STREQ(back, oem);

  // The same buffer may be source and destination.
  char inPlace[32] = "caf\x82 \x8E\x9C";
  plat::oemToAnsi(inPlace, inPlace, sizeof inPlace);
  EXPECT_STREQ(inPlace, ansi);
  plat::ansiToOem(inPlace, inPlace, sizeof inPlace);
  EXPECT_STREQ(inPlace, oem);
}

#ifndef _WIN32
TEST(PlatformText, Utf8ConversionsStayInsideTheDestination) {
  // Two-byte characters are never cut in half.
  char small[4];
  plat::oemToAnsi("\x82\x82\x82", small, sizeof small);
  EXPECT_STREQ(small, "\xC3\xA9");
  char one[1] = {'x'};
  plat::oemToAnsi("abc", one, sizeof one);
  EXPECT_EQ(one[0], 0);
  char oem[4];
  plat::ansiToOem("\xD0\xB6x", oem, sizeof oem);  // CP437 has no Cyrillic letters
  EXPECT_STREQ(oem, "?x");
  char cut[3];
  EXPECT_FALSE(plat::wideToAnsi(u"a\u00E9", cut, sizeof cut));
  EXPECT_STREQ(cut, "a");
  char lone[8];
  const wchar16 unpaired[] = {u'a', 0xD800, u'b', 0xDC00, 0};
  EXPECT_TRUE(plat::wideToAnsi(unpaired, lone, sizeof lone));
  EXPECT_STREQ(lone, "a?b?");
  EXPECT_FALSE(plat::isDoubleByteCodePage());
  EXPECT_FALSE(plat::isLeadByte(0xC3));
}
#endif

TEST(PlatformText, WideAndAnsiConversions) {
  wchar16 wide[16];
  ASSERT_TRUE(plat::ansiToWide("name.txt", wide, 16));
  EXPECT_EQ(std::u16string(wide), u"name.txt");
  char narrow[16];
  ASSERT_TRUE(plat::wideToAnsi(u"name.txt", narrow, sizeof narrow));
  EXPECT_STREQ(narrow, "name.txt");
  EXPECT_FALSE(plat::ansiToWide("name.txt", wide, 8)) << "no room for the terminator";
  EXPECT_FALSE(plat::wideToAnsi(u"name.txt", narrow, 8));

#ifdef _WIN32
  const char eAcute[] = "\xE9";  // a Western ANSI code page
#else
  const char eAcute[] = "\xC3\xA9";
#endif
  ASSERT_TRUE(plat::ansiToWide(eAcute, wide, 16));
  EXPECT_EQ(std::u16string(wide), u"\u00E9");
  ASSERT_TRUE(plat::wideToAnsi(u"\u00E9", narrow, sizeof narrow));
  EXPECT_STREQ(narrow, eAcute);

  // A character the ANSI code page lacks becomes "?" on Windows; UTF-8 has them all.
  ASSERT_TRUE(plat::wideToAnsi(u"\u03A9", narrow, sizeof narrow));
#ifdef _WIN32
  EXPECT_STREQ(narrow, "?");
#else
  EXPECT_STREQ(narrow, "\xCE\xA9");
  ASSERT_TRUE(plat::ansiToWide("\xF0\x9F\x98\x80", wide, 16));
  EXPECT_EQ(std::u16string(wide), u"\U0001F600");
#endif
}

TEST(PlatformText, CaseInsensitiveComparison) {
  struct Case {
    const char* a;
    const char* b;
    int n;
    bool same;
  };
  const Case cases[] = {
      {"README.TXT", "readme.txt", -1, true},
      {"readme.txt", "readme.txu", -1, false},
      {"readme", "readme.txt", -1, false},
      {"", "", -1, true},
      {"SETUP.exe /s", "setup.EXE /S", -1, true},
      {"abcX", "ABCy", 3, true},
      {"abcX", "ABDy", 3, false},
      {"abc", "ABC", 0, true},
#ifdef _WIN32
      {"\xC9T\xC9", "\xE9t\xE9", -1, true},  // accented letters of a Western code page
#else
      {"\xC3\x89T\xC3\x89", "\xC3\xA9t\xC3\xA9", -1, true},
      {"\xCE\xA9\xCE\x9C\xCE\x95\xCE\x93\xCE\x91", "\xCF\x89\xCE\xBC\xCE\xB5\xCE\xB3\xCE\xB1", -1, true},
      {"\xC3\xA9x", "\xC3\x89y", 1, true},  // n counts characters, not bytes
#endif
  };
  for (const Case& c : cases)
    EXPECT_EQ(plat::sameTextNoCase(c.a, c.b, c.n), c.same) << c.a << " / " << c.b << " / " << c.n;
  EXPECT_EQ(plat::upperAnsiByte('a'), 'A');
  EXPECT_EQ(plat::upperAnsiByte('z'), 'Z');
  EXPECT_EQ(plat::upperAnsiByte('{'), '{');
  EXPECT_EQ(plat::upperAnsiByte('5'), '5');
}

// ---- Process and time ------------------------------------------------------------------

TEST(PlatformProcess, PathsOfTheProcess) {
  char temp[1024];
  ASSERT_TRUE(plat::tempPath(temp, sizeof temp));
  EXPECT_EQ(temp[strlen(temp) - 1], kSep);
  char tiny[2];
  EXPECT_FALSE(plat::tempPath(tiny, sizeof tiny));

  char cwd[1024];
  ASSERT_TRUE(plat::currentDirectory(cwd, sizeof cwd));
  std::string base = cwd;
  if (base.back() != kSep) base += kSep;
  char full[1024];
  ASSERT_TRUE(plat::fullPathName("a\\b\\..\\.\\c", full, sizeof full));
  EXPECT_EQ(std::string(full), base + "a" + kSep + "c");
  ASSERT_TRUE(plat::fullPathName("new\\", full, sizeof full));
  EXPECT_EQ(std::string(full), base + "new" + kSep) << "a trailing separator stays";

  char module[1024];
  ASSERT_TRUE(plat::moduleFileName(module, sizeof module));
  EXPECT_NE(plat::getAttributes(module, nullptr), plat::kNoAttributes);
  EXPECT_NE(std::string(plat::commandLine()), "");
}

TEST(PlatformProcess, TickCountAdvancesAcrossASleep) {
  // The Windows tick advances in steps of up to 16 ms, so a reading may lag by one step.
  const uint32_t before = plat::tickCount();
  plat::sleepMs(60);
  EXPECT_GE(plat::tickCount() - before, 40u);
}

// A large block the system cannot give ends the run with exit code 8, and says why even
// when the run was cancelled before.
TEST(PlatformMemory, ABlockTheSystemCannotGiveEndsTheRunWithNoMemory) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "the address sanitizer ends the process itself on a refused allocation";
#endif
  EXPECT_EXIT(
      {
        ScriptedUi ui;
        ui.echoMessages = true;
        Process().runState = kRunCancelled;
        plat::allocLargeBlock(SIZE_MAX / 2);
        fprintf(stderr, "[survived]");
      },
      ::testing::ExitedWithCode(ExitNoMemory), "^\\[Not enough memory\\]$");
}

TEST(PlatformProcess, LastErrorSurvivesARoundTrip) {
  plat::setLastError(5);
  EXPECT_EQ(plat::lastError(), 5u);
  plat::setLastError(0);
  EXPECT_EQ(plat::lastError(), 0u);
}

TEST(PlatformTime, CalendarFieldsToFileTime) {
  struct Case {
    TimeValue t;
    bool valid;
    FileTime expected;
  };
  const Case cases[] = {
      {timeValueOf(1601, 1, 1, 0, 0, 0), true, 0},
      {timeValueOf(2025, 4, 12, 13, 33, 30), true, 133889384100000000ULL},
      {timeValueOf(2020, 2, 29, 12, 34, 56), true, 132274532960000000ULL},
      {timeValueOf(2023, 2, 29, 0, 0, 0), false, 0},
      {timeValueOf(2025, 13, 1, 0, 0, 0), false, 0},
      {timeValueOf(2025, 4, 0, 0, 0, 0), false, 0},
      {timeValueOf(2025, 4, 31, 0, 0, 0), false, 0},
      {timeValueOf(2025, 4, 12, 24, 0, 0), false, 0},
      {timeValueOf(2025, 4, 12, 0, 60, 0), false, 0},
      {timeValueOf(2025, 4, 12, 0, 0, 60), false, 0},
      {timeValueOf(1600, 12, 31, 0, 0, 0), false, 0},
  };
  for (const Case& c : cases) {
    FileTime out = 0;
    EXPECT_EQ(plat::calendarToFileTime(c.t, &out), c.valid)
        << c.t.year << "-" << c.t.month << "-" << c.t.day << " " << c.t.hour << ":" << c.t.minute;
    if (c.valid) {
      EXPECT_EQ(out, c.expected) << c.t.year;
    }
  }
}

TEST(PlatformTime, LocalAndUtcAreInverse) {
  const TimeValue t = timeValueOf(2024, 11, 20, 8, 15, 42);
  FileTime local;
  ASSERT_TRUE(plat::calendarToFileTime(t, &local));
  const TimeValue back = plat::fileTimeToLocal(plat::localToUtc(local + 1234567));
  EXPECT_EQ(back.year, 2024);
  EXPECT_EQ(back.month, 11);
  EXPECT_EQ(back.day, 20);
  EXPECT_EQ(back.hour, 8);
  EXPECT_EQ(back.minute, 15);
  EXPECT_EQ(back.second, 42);
  EXPECT_EQ(back.fraction, 1234567);
}

#ifndef _WIN32
// The time zone of the process decides, daylight saving time included.
TEST(PlatformTime, LocalTimeFollowsTheTimeZone) {
  const char* saved = getenv("TZ");
  const std::string savedTz = saved != nullptr ? saved : "";
  setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
  tzset();
  TimeValue winter, summer;
  winter.year = summer.year = 2025;
  winter.month = 1, summer.month = 7;
  winter.day = summer.day = 15;
  winter.hour = summer.hour = 12;
  FileTime w, s;
  ASSERT_TRUE(plat::calendarToFileTime(winter, &w));
  ASSERT_TRUE(plat::calendarToFileTime(summer, &s));
  const FileTime hour = 36000000000ULL;
  EXPECT_EQ(plat::localToUtc(w), w - hour);
  EXPECT_EQ(plat::localToUtc(s), s - 2 * hour);
  EXPECT_EQ(plat::fileTimeToLocal(s - 2 * hour).hour, 12);
  if (saved != nullptr)
    setenv("TZ", savedTz.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}
#endif

}  // namespace
