// Round trips of encrypted archives: the writer encrypts entry data and headers, the
// real extraction pass reads them back with the password that a scripted front end
// types. Right, wrong and cancelled passwords; stored, compressed and solid entries;
// both versions of the key derivation; sets of volumes with entries split across them.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "ArchiveWriter.h"
#include "VolumeTarget.h"
#include "archive/ArchiveReader.h"
#include "archive/BlockFormat.h"
#include "base/ExitStatus.h"
#include "base/RunState.h"
#include "crypt/KeyDerivation.h"
#include "platform/Platform.h"
#include "run/Entry.h"
#include "support/ArchiveRoundTrip.h"
#include "support/ScriptedUi.h"
#include "support/TempFolder.h"
#include "ui/FrontEnd.h"

using namespace vokpack;

#ifdef _WIN32
// The Windows test build links the core without a front end. The extraction pass never
// asks for one, but the module's entry, in the same object file, names it, and the PE
// linker wants every name of a linked object resolved.
FrontEnd& CreateFrontEnd() { abort(); }
#endif

namespace {

typedef NamedFiles Files;

Bytes pattern(size_t size, unsigned seed) {
  std::mt19937 rng(seed);
  Bytes b(size);
  for (size_t i = 0; i < size; i++) b[i] = uint8_t(i % 7 == 0 ? rng() : 'a' + (i * seed) % 26);
  return b;
}


// Sizes around the cipher's 16-byte blocks, an empty file and one that spans pieces of
// the stored-data copy.
const Files& sampleFiles() {
  static const Files files = {
      {"a.txt", pattern(1, 1)}, {"b.bin", pattern(16, 2)},        {"c.bin", pattern(17, 3)},
      {"empty.txt", Bytes()},   {"d/e.bin", pattern(70001, 4)},
  };
  return files;
}

const std::string kPassword = "correct horse";
const std::string kLongPassword(60, 'L');  // long enough for the two derivations to differ

// The run state a new process would start with.
void freshProcess() {
  secureWipe(Process().runPassword, sizeof Process().runPassword);
  Process().runState = kRunActive;
  Process().errorMessageCount = 0;
  WipeKeyCache();
}

// Fixed salts: a wrong password then decrypts each entry the same way in every run. With
// random ones the stored one-byte file decrypted to its own byte for 1 wrong key in 256,
// and its CRC cannot tell.
WriterOptions encrypted(const std::string& password, uint8_t version, bool headers = false) {
  WriterOptions o;
  o.password = password;
  o.needVersion = version;
  o.encryptHeaders = headers;
  o.saltSeed = "encrypted archive tests";
  return o;
}


bool hasError(const ScriptedUi& ui, const std::string& text) {
  const std::vector<std::string> errors = ui.errors();
  return std::find(errors.begin(), errors.end(), text) != errors.end();
}

class EncryptedArchive : public ::testing::Test {
 protected:
  void SetUp() override { freshProcess(); }
  void TearDown() override { freshProcess(); }
};

struct Layout {
  const char* label;
  std::string password;
  uint8_t version;
  bool headers;
  int level;
  bool solid;
  uint64_t volumeSize;
};

const Layout kLayouts[] = {
    {"stored v29", kPassword, 29, false, 0, false, 0},
    {"stored v36", kPassword, 36, false, 0, false, 0},
    {"stored v29, long password", kLongPassword, 29, false, 0, false, 0},
    {"stored v36, long password", kLongPassword, 36, false, 0, false, 0},
    {"compressed", kPassword, 29, false, 3, false, 0},
    {"compressed solid v36", kPassword, 36, false, 3, true, 0},
    {"headers v29, long password", kLongPassword, 29, true, 0, false, 0},
    {"headers v36, solid compressed", kPassword, 36, true, 2, true, 0},
    {"volumes, stored", kPassword, 29, false, 0, false, 20000},
    {"volumes, compressed solid, headers", kLongPassword, 36, true, 1, true, 9000},
};

WriterOptions optionsFor(const Layout& c) {
  WriterOptions options = encrypted(c.password, c.version, c.headers);
  options.level = c.level;
  options.solid = c.solid;
  options.volumeSize = c.volumeSize;
  return options;
}

}  // namespace

TEST_F(EncryptedArchive, RightPasswordExtractsEveryLayoutAfterOnePrompt) {
  for (const Layout& c : kLayouts) {
    freshProcess();
    TempFolder dir;
    ScriptedUi ui;
    unsigned volumes = 0;
    const std::string archive = writeArchive(dir, sampleFiles(), optionsFor(c), &volumes);
    if (c.volumeSize) {
      EXPECT_GE(volumes, 3u) << c.label;
    }
    ui.passwords = {c.password};
    EXPECT_EQ(extractInto(dir, archive), 0) << c.label;
    for (const auto& f : sampleFiles()) EXPECT_EQ(dir.readFile("out/" + f.first), asString(f.second)) << c.label;
    EXPECT_EQ(ui.passwordPrompts.size(), 1u) << c.label;
    EXPECT_TRUE(ui.errors().empty()) << c.label << ": " << ui.errors().front();
  }
}

// A wrong password shows as a CRC failure of every encrypted entry; the outputs are
// deleted. The prompt comes once: the password of the run is reused.
TEST_F(EncryptedArchive, WrongPasswordFailsEveryEntryAndLeavesNoFiles) {
  for (uint8_t version : {29, 36}) {
    freshProcess();
    TempFolder dir;
    ScriptedUi ui;
    const std::string archive = writeArchive(dir, sampleFiles(), encrypted(kLongPassword, version));
    ui.passwords = {kLongPassword + "x"};
    EXPECT_EQ(extractInto(dir, archive), ExitBadData);
    EXPECT_EQ(ui.passwordPrompts.size(), 1u);
    EXPECT_EQ(ui.passwordPrompts[0], "a.txt");
    for (const char* name : {"a.txt", "b.bin", "c.bin", "d/e.bin"}) {
      EXPECT_FALSE(dir.exists(std::string("out/") + name)) << name;
      std::string shown = name;
      std::replace(shown.begin(), shown.end(), '/', '\\');
      EXPECT_TRUE(hasError(ui, "CRC failed in the encrypted file " + shown + " (wrong password ?)")) << name;
    }
  }
}

TEST_F(EncryptedArchive, CancelledPromptStopsTheRunWithWrongPasswordLine) {
  TempFolder dir;
  ScriptedUi ui;  // no answers: the prompt is cancelled
  const std::string archive = writeArchive(dir, sampleFiles(), encrypted(kPassword, 29));
  extractInto(dir, archive);
  EXPECT_TRUE(hasError(ui, "Wrong password for a.txt"));
  EXPECT_EQ(ui.passwordPrompts.size(), 1u);
  EXPECT_EQ(Process().runState, kRunCancelled);
  EXPECT_FALSE(dir.exists("out/a.txt"));
  EXPECT_FALSE(dir.exists("out/b.bin"));
}

TEST_F(EncryptedArchive, WrongHeaderPasswordStopsTheWalkWithCode3) {
  TempFolder dir;
  ScriptedUi ui;
  WriterOptions options = encrypted(kPassword, 36, true);
  const std::string archive = writeArchive(dir, sampleFiles(), options);
  ui.passwords = {"not it"};
  EXPECT_EQ(extractInto(dir, archive), ExitBadData);
  EXPECT_EQ(ui.passwordPrompts.size(), 1u);
  EXPECT_EQ(ui.passwordPrompts[0], archive);
  EXPECT_TRUE(hasError(ui, "CRC failed in the encrypted file " + archive + " (wrong password ?)"));
  for (const auto& f : sampleFiles()) EXPECT_FALSE(dir.exists("out/" + f.first)) << f.first;
}

// The comment pass reads the comment's header and then meets a damaged one in the
// pre-scan: it reports it with code 3 and ends without a comment, instead of reading on
// from the closed file. (With random salts the damaged block's garbled type was still a
// file block's for about 2 salts in 256, whose own header check then reported it first.)
TEST_F(EncryptedArchive, DamagedLaterHeaderEndsTheCommentPassCleanly) {
  TempFolder dir;
  WriterOptions options = encrypted(kPassword, 29, true);
  ArchiveWriter writer(options);
  writer.setComment({"Title=x", false, fixedTime()});
  writer.add(memoryFile("a.txt", pattern(100, 1), fixedTime()));
  const std::string archive = dir.name("c.vok");
  FileVolumes target(archive, false);
  ASSERT_FALSE(writer.write(target));
  int64_t fileBlock = 0;
  {
    ExtractOptions known;
    snprintf(known.password, sizeof known.password, "%s", kPassword.c_str());
    ArchiveReader reader(&known);
    ASSERT_TRUE(reader.OpenArchive(archive.c_str(), nullptr));
    ASSERT_GT(reader.FindBlock(kBlockFile), 0);
    fileBlock = reader.currentBlockPos;
  }
  std::string bytes = dir.readFile("c.vok");
  bytes[size_t(fileBlock) + 8 + 3] ^= 0x10;  // inside the file header's first cipher block
  dir.writeFile("c.vok", bytes);

  freshProcess();
  ResetExitStatus();
  ScriptedUi ui;
  ui.passwords = {kPassword};
  char* text = nullptr;
  int32_t length = 0;
  ReadArchiveComment(archive.c_str(), &text, &length);
  EXPECT_EQ(text, nullptr);
  EXPECT_EQ(ExitStatus().code, ExitBadData);
  EXPECT_TRUE(hasError(ui, "CRC failed in the encrypted file " + archive + " (wrong password ?)"));
  EXPECT_EQ(ui.errors().size(), 1u);
}

TEST_F(EncryptedArchive, CancelledHeaderPromptEndsTheProcessAsAUserBreak) {
  TempFolder dir;
  const std::string archive = writeArchive(dir, sampleFiles(), encrypted(kPassword, 29, true));
  EXPECT_EXIT(
      {
        ScriptedUi ui;  // no answers
        extractInto(dir, archive);
      },
      ::testing::ExitedWithCode(ExitUserBreak), "");
}

// Once typed for the headers, the password serves the entries too, and a second pass
// (the comment pass and the extraction pass of one run) asks nothing more.
TEST_F(EncryptedArchive, PasswordIsAskedOncePerRun) {
  TempFolder dir;
  ScriptedUi ui;
  const std::string archive = writeArchive(dir, sampleFiles(), encrypted(kPassword, 29, true));
  ui.passwords = {kPassword};
  EXPECT_EQ(extractInto(dir, archive), 0);
  std::filesystem::remove_all(dir.name("out"));
  EXPECT_EQ(extractInto(dir, archive), 0);
  EXPECT_EQ(ui.passwordPrompts.size(), 1u);
  EXPECT_EQ(dir.readFile("out/d/e.bin"), asString(sampleFiles()[4].second));
}

// What the archive holds in the clear: with data encryption the names, with encrypted
// headers nothing of either.
TEST_F(EncryptedArchive, NeitherDataNorEncryptedNamesAppearInTheClear) {
  TempFolder dir;
  const Bytes& data = sampleFiles()[4].second;
  const std::string probe = asString(Bytes(data.begin() + 1000, data.begin() + 1064));
  for (bool headers : {false, true}) {
    const std::string archive = writeArchive(dir, sampleFiles(), encrypted(kPassword, 29, headers));
    const std::string bytes = dir.readFile(archive.substr(dir.path().size() + 1));
    EXPECT_EQ(bytes.find(probe), std::string::npos);
    EXPECT_EQ(bytes.find("e.bin") == std::string::npos, headers);
  }
}
