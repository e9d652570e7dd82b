// What one header means for the extraction run: entries of an unknown method, folders and
// files that cannot be created (and the one retry under a repaired name), an output that
// is a device, the blocks after which no file is extracted, and the size the replace
// prompt is given. The archives are built block by block with every field as written;
// their data is stored, so what must come out is each case's own input.
#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "BlockBuilder.h"
#include "archive/ArchiveFormat.h"
#include "base/ExitStatus.h"
#include "base/RunState.h"
#include "crypt/Crc32.h"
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

vokpack::FileBlock storedFile(const std::string& name, const std::string& data) {
  vokpack::FileBlock block;
  block.name = vokpack::bytesOf(name);
  block.data = vokpack::bytesOf(data);
  block.packedSize = block.unpackedSize = data.size();
  block.dataCrc = Crc32Of(block.data.data(), block.data.size());
  block.attributes = kAttributeArchive;
  return block;
}

vokpack::FileBlock folderEntry(const std::string& name) {
  vokpack::FileBlock block;
  block.name = vokpack::bytesOf(name);
  block.flags = kFileFolder;
  block.attributes = kAttributeFolder;
  return block;
}

class ProcessBlockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetExitStatus();
    Process().runState = kRunActive;
    fs::create_directories(dir.name("out"));
  }

  // The signature, a main block, the given blocks and an end block, extracted into dir/out.
  int extract(const std::vector<Bytes>& blocks) { return extractInto(dir, writeRawArchive(dir, blocks)); }

  ScriptedUi ui;
  TempFolder dir;
};

// Only version 29 and 36 data is decoded; stored data of any version is copied. An entry
// of another method is reported and passed over, and the run goes on.
TEST_F(ProcessBlockTest, EntriesOfAnUnknownMethodAreReportedAndPassedOver) {
  struct Case {
    uint8_t needVersion, packMethod;
    bool known;
  } cases[] = {
      {20, 0x33, false}, {26, 0x35, false}, {50, 0x31, false},
      {20, kMethodStored, true}, {36, kMethodStored, true}, {29, kMethodStored, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.needVersion) << " 0x" << std::hex << int(c.packMethod));
    fs::remove_all(dir.name("out"));
    ui.messages.clear();
    vokpack::FileBlock odd = storedFile("odd.bin", "the entry's own bytes");
    odd.needVersion = c.needVersion;
    odd.packMethod = c.packMethod;
    const int code = extract({vokpack::buildFileBlock(odd), vokpack::buildFileBlock(storedFile("next.txt", "next"))});
    EXPECT_EQ(code, c.known ? ExitOk : ExitWarning);
    EXPECT_EQ(ui.errors(), c.known ? std::vector<std::string>{} : std::vector<std::string>{"Unknown method in odd.bin"});
    EXPECT_EQ(dir.readFile("out/odd.bin"), c.known ? "the entry's own bytes" : "<missing>");
    EXPECT_EQ(dir.readFile("out/next.txt"), "next");
  }
}

// A folder that cannot be made is reported with exit code 9 and the run goes on; one that
// is there already is used as it is.
TEST_F(ProcessBlockTest, FolderThatCannotBeCreatedIsReportedAndTheRunGoesOn) {
  struct Case {
    const char* what;
    const char* entry;
    const char* plantedFile;    // in dir/out, or null
    const char* plantedFolder;  // in dir/out, or null
    ReplaceChoice answer;
    int code;
    std::vector<std::string> errors;
  } cases[] = {
      {"a file of that name is kept", "d", "d", nullptr, kReplaceNo, ExitCreateFailed,
       {"Cannot create folder d"}},
      {"a file in the way of its parent", "f\\sub", "f", nullptr, kReplaceNo, ExitCreateFailed,
       {"Cannot create folder f\\sub"}},
      {"a file of that name is replaced", "d", "d", nullptr, kReplaceYes, ExitOk, {}},
      {"the folder is there already", "d", nullptr, "d", kReplaceNo, ExitOk, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir.name("out"));
    fs::create_directories(dir.name("out"));
    if (c.plantedFile) dir.writeFile(std::string("out/") + c.plantedFile, "planted");
    if (c.plantedFolder) fs::create_directories(dir.name(std::string("out/") + c.plantedFolder));
    ui.messages.clear();
    ui.replaceChoices = {c.answer};
    EXPECT_EQ(extract({vokpack::buildFileBlock(folderEntry(c.entry)),
                       vokpack::buildFileBlock(storedFile("after.txt", "after"))}),
              c.code);
    EXPECT_EQ(ui.errors(), c.errors);
    std::string entry = c.entry;
    std::replace(entry.begin(), entry.end(), '\\', '/');
    EXPECT_EQ(fs::is_directory(dir.name("out/" + entry)), c.errors.empty());
    EXPECT_EQ(dir.readFile("out/after.txt"), "after");
  }
}

// A file that cannot be created is reported (exit code 9); when its name holds characters
// the system refuses, it is tried once more with them replaced. Where the system takes
// those characters, a folder of that name makes the first creation fail instead.
TEST_F(ProcessBlockTest, UncreatableFileIsRetriedOnceUnderARepairedName) {
  struct Case {
    const char* what;
    const char* entry;
    std::vector<const char*> plantedFolders;  // where the system refuses the name, it needs none
    std::vector<std::string> errors;
    std::vector<std::string> names;  // what dir/out holds afterwards
  } cases[] = {
      {"repaired name created", "a?b.txt", {"a?b.txt"}, {"Cannot create a?b.txt"}, {"a_b.txt"}},
      {"repaired name fails too", "a<b>.txt", {"a<b>.txt", "a_b_.txt"},
       {"Cannot create a<b>.txt", "Cannot create a_b_.txt"}, {"a_b_.txt/"}},
      {"a name without refused characters is not retried", "plain.txt", {"plain.txt"},
       {"Cannot create plain.txt"}, {"plain.txt/"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir.name("out"));
    fs::create_directories(dir.name("out"));
    for (const char* folder : c.plantedFolders) {
#ifdef _WIN32
      if (strpbrk(folder, "?<>")) continue;
#endif
      fs::create_directories(dir.name(std::string("out/") + folder));
    }
    ui.messages.clear();
    ui.replaceChoices = {kReplaceYes, kReplaceYes};
    EXPECT_EQ(extract({vokpack::buildFileBlock(storedFile(c.entry, "contents")),
                       vokpack::buildFileBlock(storedFile("after.txt", "after"))}),
              ExitCreateFailed);
    EXPECT_EQ(ui.errors(), c.errors);
    std::vector<std::string> names = c.names;
    names.push_back("after.txt");
#ifndef _WIN32
    for (const char* folder : c.plantedFolders)
      if (strpbrk(folder, "?<>")) names.push_back(std::string(folder) + "/");
#endif
    std::sort(names.begin(), names.end());
    EXPECT_EQ(namesIn(dir), names);
    if (c.names[0].back() != '/') {
      EXPECT_EQ(dir.readFile("out/" + c.names[0]), "contents");
    }
  }
}

// An output that turns out to be a character device or a pipe ends the run as a write
// error before anything is written to it.
TEST_F(ProcessBlockTest, OutputThatIsADeviceEndsTheRunAsAWriteError) {
#ifdef _WIN32
  const char* device = "NUL";
#else
  const char* device = "pipe";
  ASSERT_EQ(mkfifo(dir.name("out/pipe").c_str(), 0600), 0);
#endif
  const Bytes block = vokpack::buildFileBlock(storedFile(device, "data for the device"));
  EXPECT_EXIT(
      {
        ScriptedUi echo;
        echo.echoMessages = true;
        echo.replaceChoices = {kReplaceYes};
        extract({block, vokpack::buildFileBlock(storedFile("after.txt", "after"))});
        fprintf(stderr, "[survived]");
      },
      ::testing::ExitedWithCode(ExitWriteFailed),
      std::string("\\[Write error in the file ") + device + ". Probably the disk is full\\]$");
  EXPECT_FALSE(dir.exists("out/after.txt"));
}

// After an authenticity block (either old type, or the service block "AV") the next file
// block ends the run without a message; a block of an unknown type is only passed over.
TEST_F(ProcessBlockTest, NoFileIsExtractedAfterAnAuthenticityBlock) {
  vokpack::GenericBlock old;
  old.blockType = kBlockOldAuthenticity;
  vokpack::GenericBlock signature;
  signature.blockType = kBlockSignature;
  signature.flags = kBlockHasData;
  signature.data = vokpack::bytesOf("signature bytes");
  vokpack::FileBlock av = storedFile("AV", "authenticity");
  av.blockType = kBlockService;
  vokpack::GenericBlock unknown;
  unknown.blockType = 0x7C;
  unknown.flags = kBlockHasData;
  unknown.data = vokpack::bytesOf("unknown");
  struct Case {
    const char* what;
    Bytes block;
    bool secondExtracted;
  } cases[] = {
      {"0x76", vokpack::buildGenericBlock(old), false},
      {"0x79", vokpack::buildGenericBlock(signature), false},
      {"AV", vokpack::buildFileBlock(av), false},
      {"0x7C", vokpack::buildGenericBlock(unknown), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir.name("out"));
    ui.messages.clear();
    EXPECT_EQ(extract({vokpack::buildFileBlock(storedFile("first.txt", "first")), c.block,
                       vokpack::buildFileBlock(storedFile("second.txt", "second"))}),
              ExitOk);
    EXPECT_TRUE(ui.errors().empty());
    EXPECT_EQ(dir.readFile("out/first.txt"), "first");
    EXPECT_EQ(dir.readFile("out/second.txt"), c.secondExtracted ? "second" : "<missing>");
  }
}

// The replace prompt is given the incoming size in full, past 32 bits.
TEST_F(ProcessBlockTest, ReplacePromptIsGivenSizesPastFourGigabytes) {
  vokpack::FileBlock big = storedFile("big.bin", "x");
  big.largeSizes = true;
  big.unpackedSize = 5000000000ull;
  dir.writeFile("out/big.bin", "kept");
  ui.replaceChoices = {kReplaceNo};
  EXPECT_EQ(extract({vokpack::buildFileBlock(big), vokpack::buildFileBlock(storedFile("after.txt", "after"))}),
            ExitOk);
  EXPECT_EQ(ui.replaceSizes, std::vector<uint64_t>{5000000000ull});
  EXPECT_EQ(dir.readFile("out/big.bin"), "kept");
}

}  // namespace
