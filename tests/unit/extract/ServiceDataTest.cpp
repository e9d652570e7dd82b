// Security descriptors and named streams of extracted entries, through the real
// extraction pass. On Windows (and under Wine) the descriptor is read back with
// GetFileSecurity and the stream through its own name; on POSIX the blocks are passed over
// and the rest of the archive comes out as if they were not there.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "ArchiveWriter.h"
#include "BlockBuilder.h"
#include "VolumeTarget.h"
#include "archive/ServiceBlocks.h"
#include "base/ExitStatus.h"
#include "crypt/Crc32.h"
#include "extract/ServiceData.h"
#include "platform/Platform.h"
#include "support/ArchiveRoundTrip.h"
#include "support/ScriptedUi.h"
#include "support/SecurityDescriptors.h"
#include "support/TempFolder.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

using vokpack::Bytes;
namespace fs = std::filesystem;

#ifdef _WIN32
constexpr bool kRestored = true;  // the blocks take effect
#else
constexpr bool kRestored = false;  // the blocks are passed over
#endif

// Everyone may do anything: a grant no file or folder has by default, so that reading it
// back tells that the descriptor was applied (Wine keeps the list as permission bits).
Bytes openToEveryone() {
  return testsd::descriptor(testsd::administrators(), testsd::administrators(),
                            testsd::acl({testsd::allowAce(0x1F01FF, testsd::everyone())}));
}

#ifdef _WIN32
std::wstring widen(const std::string& s) { return std::wstring(s.begin(), s.end()); }

// Whether the DACL read back from the file lets Everyone write to it.
bool everyoneMayWrite(const std::string& name) {
  DWORD need = 0;
  GetFileSecurityW(widen(name).c_str(), DACL_SECURITY_INFORMATION, nullptr, 0, &need);
  std::vector<uint8_t> sd(need ? need : 1);
  if (!GetFileSecurityW(widen(name).c_str(), DACL_SECURITY_INFORMATION, sd.data(), need, &need)) {
    ADD_FAILURE() << "GetFileSecurity " << name << " failed: " << GetLastError();
    return false;
  }
  BOOL present = FALSE, defaulted = FALSE;
  PACL dacl = nullptr;
  if (!GetSecurityDescriptorDacl(sd.data(), &present, &dacl, &defaulted) || !present || !dacl) return false;
  SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
  PSID everyone = nullptr;
  AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone);
  bool mayWrite = false;
  for (DWORD i = 0; i < dacl->AceCount; i++) {
    ACCESS_ALLOWED_ACE* ace = nullptr;
    if (!GetAce(dacl, i, reinterpret_cast<void**>(&ace)) || ace->Header.AceType != ACCESS_ALLOWED_ACE_TYPE) continue;
    if (EqualSid(&ace->SidStart, everyone) && (ace->Mask & FILE_WRITE_DATA)) mayWrite = true;
  }
  FreeSid(everyone);
  return mayWrite;
}

// Takes a stream away again: Wine keeps one as a file of its own beside the main file,
// which the clean-up of the test folder cannot reach by that name.
void removeStream(const std::string& file, const std::wstring& stream) {
  DeleteFileW((widen(file) + stream).c_str());
}

// The contents of a named stream, or "<missing>".
std::string readStream(const std::string& file, const std::wstring& stream) {
  HANDLE h = CreateFileW((widen(file) + stream).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return "<missing>";
  std::string out(4096, '\0');
  DWORD got = 0;
  ReadFile(h, &out[0], DWORD(out.size()), &got, nullptr);
  CloseHandle(h);
  out.resize(got);
  return out;
}
#endif

vokpack::Entry fileEntry(const std::string& name, const std::string& contents) {
  return vokpack::memoryFile(name, Bytes(contents.begin(), contents.end()), fixedTime());
}

vokpack::NamedStream stream(const std::u16string& name, const std::string& contents) {
  vokpack::NamedStream s;
  s.name = name;
  s.size = contents.size();
  s.data = vokpack::memorySource(Bytes(contents.begin(), contents.end()));
  return s;
}

// A stored block with the given type-specific fields filled in.
vokpack::FileBlock storedBlock(uint8_t type, const std::string& name, const Bytes& data) {
  vokpack::FileBlock block;
  block.blockType = type;
  block.name = Bytes(name.begin(), name.end());
  block.packedSize = block.unpackedSize = data.size();
  block.dataCrc = Crc32Of(data.data(), data.size());
  block.data = data;
  return block;
}

class ServiceDataTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetExitStatus(); }

  int extract(const std::vector<vokpack::Entry>& entries, const vokpack::WriterOptions& options = {}) {
    vokpack::ArchiveWriter writer(options);
    for (const vokpack::Entry& e : entries) writer.add(e);
    const std::string name = dir.name("test.vok");
    vokpack::FileVolumes target(name, false);
    const vokpack::WriterError e = writer.write(target);
    EXPECT_FALSE(e) << e.message;
    return extractInto(dir, name);
  }

  // An archive of the file a.txt followed by the given blocks, built block by block.
  int extractRaw(const std::vector<vokpack::FileBlock>& after) {
    std::vector<Bytes> blocks = {vokpack::buildFileBlock(storedBlock(kBlockFile, "a.txt", {'a'}))};
    for (const vokpack::FileBlock& block : after) blocks.push_back(vokpack::buildFileBlock(block));
    return extractInto(dir, writeRawArchive(dir, blocks));
  }

  ScriptedUi ui;
  TempFolder dir;
};

TEST(StreamPath, OneLetterTargetsAreMarkedAsNamesAndLongPathsRefused) {
  struct Case {
    std::u16string target;
    size_t nameUnits;
    bool fits;
    std::u16string start;
  } cases[] = {
      {u"a", 8, true, u".\\a:"},         // not drive A
      {u"ab", 8, true, u"ab:"},
      {u"d\\a", 8, true, u"d\\a:"},
      {std::u16string(1017, u'x'), 8, true, u"xx"},   // 1025 units
      {std::u16string(1018, u'x'), 8, false, u""},    // 1026 units
      {u"a", 1016, true, u".\\a:"},                   // 1025 with the marker
      {u"a", 1023, false, u""},                       // 1026 with the marker
  };
  for (const Case& c : cases) {
    const std::u16string name = u":" + std::u16string(c.nameUnits - 1, u's');
    wchar16 path[kStreamPathUnits];
    ASSERT_EQ(makeStreamPath(c.target.c_str(), name.data(), name.size(), path), c.fits) << c.target.size();
    if (!c.fits) continue;
    const std::u16string made(path);
    EXPECT_EQ(made.substr(0, c.start.size()), c.start);
    EXPECT_EQ(made.size(), (c.target.size() == 1 ? 2 : 0) + c.target.size() + c.nameUnits);
  }
}

TEST_F(ServiceDataTest, DescriptorsAndStreamsOfFilesAndFolders) {
  vokpack::Entry folder = vokpack::memoryFolder("d", fixedTime());
  folder.security = openToEveryone();
  vokpack::Entry inside = fileEntry("d/a.txt", "main data");
  inside.security = openToEveryone();
  inside.streams = {stream(u":s:$DATA", "stream one"), stream(u":t:$DATA", "")};
  const vokpack::Entry plain = fileEntry("b.txt", "plain");

  ASSERT_EQ(extract({folder, inside, plain}), 0);
  EXPECT_EQ(dir.readFile("out/d/a.txt"), "main data");
  EXPECT_EQ(dir.readFile("out/b.txt"), "plain");
  EXPECT_TRUE(ui.errors().empty());
#ifdef _WIN32
  EXPECT_TRUE(everyoneMayWrite(dir.name("out\\d")));
  EXPECT_TRUE(everyoneMayWrite(dir.name("out\\d\\a.txt")));
  EXPECT_FALSE(everyoneMayWrite(dir.name("out\\b.txt")));
  EXPECT_EQ(readStream(dir.name("out\\d\\a.txt"), L":s:$DATA"), "stream one");
  EXPECT_EQ(readStream(dir.name("out\\d\\a.txt"), L":t:$DATA"), "");
  removeStream(dir.name("out\\d\\a.txt"), L":s:$DATA");
  removeStream(dir.name("out\\d\\a.txt"), L":t:$DATA");
#else
  EXPECT_EQ(namesIn(dir), (std::vector<std::string>{"b.txt", "d/", "d/a.txt"}));
#endif
}

TEST_F(ServiceDataTest, AFolderThatWasThereKeepsItsOwnSecurity) {
  fs::create_directories(dir.name("out/d"));
  vokpack::Entry folder = vokpack::memoryFolder("d", fixedTime());
  folder.security = openToEveryone();
  vokpack::Entry made = vokpack::memoryFolder("e", fixedTime());
  made.security = openToEveryone();
  ASSERT_EQ(extract({folder, made}), 0);
#ifdef _WIN32
  EXPECT_FALSE(everyoneMayWrite(dir.name("out\\d")));
  EXPECT_TRUE(everyoneMayWrite(dir.name("out\\e")));
#endif
}

// The blocks of an encrypted file are encrypted too; the password asked for the file
// opens them.
TEST_F(ServiceDataTest, BlocksOfAnEncryptedFileOpenWithItsPassword) {
  vokpack::Entry file = fileEntry("a.txt", "secret data");
  file.security = openToEveryone();
  file.streams = {stream(u":s:$DATA", "secret stream")};
  vokpack::WriterOptions options;
  options.password = "pass word";
  options.level = 3;
  ui.passwords = {"pass word"};
  ASSERT_EQ(extract({file}, options), 0);
  EXPECT_EQ(dir.readFile("out/a.txt"), "secret data");
#ifdef _WIN32
  EXPECT_TRUE(everyoneMayWrite(dir.name("out\\a.txt")));
  EXPECT_EQ(readStream(dir.name("out\\a.txt"), L":s:$DATA"), "secret stream");
  removeStream(dir.name("out\\a.txt"), L":s:$DATA");
#endif
}

// A stream is written beside a one-letter, read-only file: the file stays read-only and
// keeps its time although the stream was written to it.
TEST_F(ServiceDataTest, StreamOfAReadOnlyOneLetterFileKeepsItsAttributeAndTime) {
  vokpack::Entry file = fileEntry("a", "main");
  file.attributes = kAttributeArchive | kAttributeReadOnly;
  file.streams = {stream(u":s:$DATA", "beside")};
  ASSERT_EQ(extract({file}), 0);
  const std::string name = dir.name("out") + (kRestored ? "\\a" : "/a");
  const uint32_t attributes = plat::getAttributes(name.c_str(), nullptr);
  EXPECT_TRUE(attributes & plat::kAttrReadOnly);
  plat::FindData found;
  const plat::FindHandle h = plat::findFirst(name.c_str(), nullptr, &found);
  ASSERT_NE(h, plat::kInvalidFind);
  plat::findClose(h);
  FileTime expected;
  ASSERT_TRUE(plat::calendarToFileTime(fixedTime(), &expected));
  EXPECT_EQ(found.modified, plat::localToUtc(expected));
#ifdef _WIN32
  EXPECT_EQ(readStream(name, L":s:$DATA"), "beside");
  removeStream(name, L":s:$DATA");
#endif
}

// Blocks that cannot be applied: each row is one block after the file a.txt, with the
// exit code of a system that restores the blocks. Elsewhere every row gives 0.
TEST_F(ServiceDataTest, BlocksThatCannotBeAppliedAreReportedByTheirCode) {
  Bytes cut = openToEveryone();
  cut.resize(cut.size() - 1);
  vokpack::FileBlock badCrc = storedBlock(kBlockService, "ACL", openToEveryone());
  badCrc.dataCrc ^= 1;
  vokpack::FileBlock huge = storedBlock(kBlockService, "ACL", openToEveryone());
  huge.unpackedSize = kMaxDescriptorSize + 1;
  struct Case {
    const char* what;
    vokpack::FileBlock block;
    int restoredCode;
  } cases[] = {
      {"lower-case name", storedBlock(kBlockService, "acl", openToEveryone()), 0},
      {"descriptor cut short", storedBlock(kBlockService, "ACL", cut), ExitWarning},
      {"data CRC wrong", badCrc, ExitBadData},
      {"longer than any descriptor", huge, ExitWarning},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetExitStatus();
    fs::remove_all(dir.name("out"));
    EXPECT_EQ(extractRaw({c.block}), kRestored ? c.restoredCode : 0);
    EXPECT_EQ(dir.readFile("out/a.txt"), "a");
#ifdef _WIN32
    EXPECT_FALSE(everyoneMayWrite(dir.name("out\\a.txt")));
#endif
  }
}

// Stream names that are no stream's, or make the path too long, are damaged data: exit
// code 3 where streams are restored, and nothing is created anywhere.
TEST_F(ServiceDataTest, StreamNamesThatNameNoStreamCreateNothing) {
  const std::u16string names[] = {
      u":\\..\\..\\escaped", u"x", u"::$DATA", u":" + std::u16string(1021, u's'),
  };
  for (const std::u16string& name : names) {
    SCOPED_TRACE(name.size());
    ResetExitStatus();
    fs::remove_all(dir.name("out"));
    vokpack::FileBlock block = storedBlock(kBlockService, "STM", {'x', 'y'});
    for (char16_t u : name) vokpack::put16(block.extraData, u);
    EXPECT_EQ(extractRaw({block}), kRestored ? ExitBadData : 0);
    EXPECT_EQ(namesIn(dir), std::vector<std::string>{"a.txt"});
    EXPECT_FALSE(dir.exists("escaped"));
    EXPECT_EQ(dir.readFile("out/a.txt"), "a");
  }
}

}  // namespace
