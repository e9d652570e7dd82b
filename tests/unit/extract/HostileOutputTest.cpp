// What is already in the output folder when an archive is extracted into it: links among
// the parents of an output, a link or a hard-linked file at an output's place, and entries
// that name the output folder itself. None of them may carry a write, a mode or a time to
// anything outside the output, nor change the output folder itself.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ArchiveWriter.h"
#include "BlockBuilder.h"
#include "archive/ArchiveFormat.h"
#include "base/ExitStatus.h"
#include "crypt/Crc32.h"
#include "fsys/Folders.h"
#include "platform/Platform.h"
#include "support/ArchiveRoundTrip.h"
#include "support/ScriptedUi.h"
#include "support/TempFolder.h"
#include "ui/Prompts.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace {

using vokpack::Bytes;
namespace fs = std::filesystem;

// A stored entry built block by block, so that names the writer never makes ("." or
// "a/..") can be stored as they are.
Bytes entryBlock(const std::string& name, const std::string& data, uint32_t attributes, bool folder) {
  vokpack::FileBlock block;
  block.name = Bytes(name.begin(), name.end());
  block.data = Bytes(data.begin(), data.end());
  block.packedSize = block.unpackedSize = data.size();
  block.dataCrc = Crc32Of(block.data.data(), block.data.size());
  block.attributes = attributes;
  block.dosTime = 0x5A8C6C2F;  // 2025-04-12 13:33:30
  if (folder) block.flags = kFileFolder;
  return vokpack::buildFileBlock(block);
}

class HostileOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetExitStatus();
    ReplacePolicy().overwriteAll = ReplacePolicy().skipExisting = false;
    fs::create_directories(dir.name("out"));
    fs::create_directories(dir.name("outside"));
  }

  // Extracts an archive of the given blocks into dir/out; returns the exit code.
  int extractBlocks(const std::vector<Bytes>& blocks) {
    Bytes out = vokpack::signatureBytes();
    const Bytes main = vokpack::buildMainBlock({});
    out.insert(out.end(), main.begin(), main.end());
    for (const Bytes& b : blocks) out.insert(out.end(), b.begin(), b.end());
    const Bytes end = vokpack::buildEndBlock({});
    out.insert(out.end(), end.begin(), end.end());
    dir.writeFile("raw.vok", std::string(out.begin(), out.end()));
    return extractInto(dir, dir.name("raw.vok"));
  }

  bool anyError(const std::string& part) const {
    for (const std::string& e : ui.errors())
      if (e.find(part) != std::string::npos) return true;
    return false;
  }

  TempFolder dir;
  ScriptedUi ui;
};

#ifndef _WIN32
// Wine makes its links as host links and shows no reparse point for them, so the module
// cannot tell them apart there; the Windows decision is tested on its own below.

mode_t modeOf(const std::string& name) {
  struct stat st;
  return lstat(name.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST_F(HostileOutputTest, AFileBelowALinkedFolderIsRefused) {
  fs::create_directory_symlink(dir.name("outside"), dir.name("out/lnk"));
  EXPECT_EQ(extractBlocks({entryBlock("lnk/planted.txt", "planted", kAttributeArchive, false),
                           entryBlock("lnk/deeper/more.txt", "more", kAttributeArchive, false)}),
            ExitCreateFailed);
  EXPECT_FALSE(dir.exists("outside/planted.txt"));
  EXPECT_FALSE(dir.exists("outside/deeper"));
  EXPECT_TRUE(anyError("Cannot create")) << "no error line";
  EXPECT_TRUE(fs::is_symlink(dir.name("out/lnk")));
}

TEST_F(HostileOutputTest, AFolderEntryAtALinkNeverChangesItsTarget) {
  fs::create_directory_symlink(dir.name("outside"), dir.name("out/lnk"));
  chmod(dir.name("outside").c_str(), 0750);
  const auto before = fs::last_write_time(dir.name("outside"));
  ui.replaceChoices = {kReplaceYes};
  extractBlocks({entryBlock("lnk", "", kAttributeFolder | kAttributeReadOnly, true)});
  EXPECT_EQ(modeOf(dir.name("outside")), 0750u);
  EXPECT_EQ(fs::last_write_time(dir.name("outside")), before);
}

TEST_F(HostileOutputTest, ALinkAtAnOutputsPlaceIsReplacedNotWrittenThrough) {
  dir.writeFile("outside/ro.txt", "precious");
  chmod(dir.name("outside/ro.txt").c_str(), 0444);
  fs::create_symlink(dir.name("outside/ro.txt"), dir.name("out/ro.txt"));
  ui.replaceChoices = {kReplaceYes};
  EXPECT_EQ(extractBlocks({entryBlock("ro.txt", "new", kAttributeArchive, false)}), ExitOk);
  EXPECT_EQ(dir.readFile("outside/ro.txt"), "precious");
  EXPECT_EQ(modeOf(dir.name("outside/ro.txt")), 0444u) << "made writable through the link";
  EXPECT_FALSE(fs::is_symlink(dir.name("out/ro.txt")));
  EXPECT_EQ(dir.readFile("out/ro.txt"), "new");
}


// The Unicode name is the one the system gets: "s?b/.." names the output folder even where
// the stored narrow name ("x", used since the Unicode one is not creatable) does not.
TEST_F(HostileOutputTest, AUnicodeNameOfTheOutputFolderLeavesItAlone) {
  fs::create_directories(dir.name("out/s?b"));
  chmod(dir.name("out").c_str(), 0750);
  vokpack::FileBlock block;
  block.flags = kFileFolder | kFileUnicodeName;
  block.name = vokpack::compressedNameField(Bytes{'x'}, u"s?b/..");
  block.attributes = kAttributeFolder | kAttributeReadOnly;
  block.dosTime = 0x5A8C6C2F;
  extractBlocks({vokpack::buildFileBlock(block), entryBlock("f.txt", "f", kAttributeArchive, false)});
  EXPECT_EQ(modeOf(dir.name("out")), 0750u);
}
#endif

// "." and "sub/.." name the output folder: it is the user's, and a read-only attribute
// on it would refuse every later entry.
TEST_F(HostileOutputTest, TheOutputFolderItselfKeepsItsAttributesAndTime) {
#ifndef _WIN32
  chmod(dir.name("out").c_str(), 0750);
#endif
  const auto before = fs::last_write_time(dir.name("out"));
  EXPECT_EQ(extractBlocks({entryBlock("sub/file.txt", "in sub", kAttributeArchive, false),
                           entryBlock(".", "", kAttributeFolder | kAttributeReadOnly, true),
                           entryBlock("sub/..", "", kAttributeFolder | kAttributeReadOnly, true)}),
            ExitOk);
  EXPECT_EQ(dir.readFile("out/sub/file.txt"), "in sub");
  // Making sub changed the folder's time; the entries after it did not date it back.
  EXPECT_GE(fs::last_write_time(dir.name("out")), before) << "dated back to 2025";
  EXPECT_EQ(plat::getAttributes(dir.name("out").c_str(), nullptr) & plat::kAttrReadOnly, 0u);
#ifndef _WIN32
  EXPECT_EQ(modeOf(dir.name("out")), 0750u);
#endif
}

TEST_F(HostileOutputTest, AHardLinkedFileIsReplacedNotWrittenThrough) {
  dir.writeFile("outside/shared.txt", "precious");
  std::error_code e;
  fs::create_hard_link(dir.name("outside/shared.txt"), dir.name("out/shared.txt"), e);
  if (e) GTEST_SKIP() << "this file system makes no hard links: " << e.message();
  ui.replaceChoices = {kReplaceYes};
  EXPECT_EQ(extractBlocks({entryBlock("shared.txt", "new", kAttributeArchive | kAttributeReadOnly, false)}),
            ExitOk);
  EXPECT_EQ(dir.readFile("outside/shared.txt"), "precious");
  EXPECT_EQ(dir.readFile("out/shared.txt"), "new");
  EXPECT_EQ(plat::getAttributes(dir.name("outside/shared.txt").c_str(), nullptr) & plat::kAttrReadOnly, 0u);
}

// The decision, apart from any system: which parents of an output are asked about, and
// that a link among them (never the destination's own parts, nor the output itself)
// refuses the output. Windows asks about junctions and symbolic links this way.
TEST(LinkAmongParents, AsksAboutEachParentBelowTheDestination) {
  static std::vector<std::string> asked;
  static std::string linked;
  const auto fake = [](const char* name, const wchar16*) {
    asked.push_back(name);
    return linked == name;
  };
  const struct {
    const char* name;
    size_t destination;
    const char* link;
    std::vector<std::string> asked;
    bool refused;
  } cases[] = {
      {"C:\\dest\\a\\b\\file.txt", 8, "", {"C:\\dest\\a", "C:\\dest\\a\\b"}, false},
      {"C:\\dest\\a\\b\\file.txt", 8, "C:\\dest\\a", {"C:\\dest\\a"}, true},
      {"C:\\dest\\file.txt", 8, "", {}, false},
      {"C:\\dest\\a\\f", 7, "", {"C:\\dest\\a"}, false},  // the destination's own separator
      {"a/b\\c", 0, "a/b", {"a", "a/b"}, true},
      {"lnk\\x", 0, "", {"lnk"}, false},
  };
  for (const auto& c : cases) {
    asked.clear();
    linked = c.link;
    EXPECT_EQ(linkAmongParents(c.name, nullptr, c.destination, 0, fake), c.refused) << c.name;
    EXPECT_EQ(asked, c.asked) << c.name;
  }
}

}  // namespace
