// prepareOutput: what happens to an existing file for each answer of the replace prompt,
// and the short-alias clash that frees a name without asking.
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "archive/ExtractOptions.h"
#include "base/ExitStatus.h"
#include "base/RunState.h"
#include "extract/Overwrite.h"
#include "fsys/DiskFile.h"
#include "fsys/FileTimes.h"
#include "fsys/Folders.h"
#include "platform/Platform.h"
#include "support/ScriptedUi.h"
#include "support/TempFolder.h"
#include "ui/Prompts.h"

namespace {

class PrepareOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetExitStatus();
    Process().runState = kRunActive;
    ReplacePolicy().overwriteAll = ReplacePolicy().skipExisting = false;
  }
  void TearDown() override { ReplacePolicy().overwriteAll = ReplacePolicy().skipExisting = false; }

  bool prepare(const std::string& relative, bool* skipped) {
    snprintf(name, sizeof name, "%s", folder.moduleName(relative).c_str());
    return prepareOutput(&out, name, 0, 5, skipped, nullptr);
  }

  TempFolder folder;
  ScriptedUi ui;
  DiskFile out;
  char name[kNameSize];
};

TEST_F(PrepareOutputTest, FreeNameIsCreatedWithoutAsking) {
  bool skipped = true;
  ASSERT_TRUE(prepare("new.txt", &skipped));
  EXPECT_FALSE(skipped);
  EXPECT_TRUE(ui.replacePrompts.empty());
  out.closeFile();
  EXPECT_TRUE(folder.exists("new.txt"));
}

TEST_F(PrepareOutputTest, YesReplacesEvenAReadOnlyFile) {
  folder.writeFile("a.txt", "old");
  setAttributes(folder.moduleName("a.txt").c_str(), nullptr, 0x01);
  ui.replaceChoices = {kReplaceYes};
  bool skipped = true;
  ASSERT_TRUE(prepare("a.txt", &skipped));
  out.writeAll("new", 3);
  out.closeFile();
  EXPECT_EQ(folder.readFile("a.txt"), "new");
  EXPECT_EQ(ui.replacePrompts.size(), 1u);
}

TEST_F(PrepareOutputTest, NoSkipsAndNoToAllAnswersLaterFilesToo) {
  folder.writeFile("a.txt", "old a");
  folder.writeFile("b.txt", "old b");
  ui.replaceChoices = {kReplaceNoAll};
  bool skipped = false;
  EXPECT_FALSE(prepare("a.txt", &skipped));
  EXPECT_TRUE(skipped);
  EXPECT_FALSE(prepare("b.txt", &skipped));
  EXPECT_TRUE(skipped);
  EXPECT_EQ(ui.replacePrompts.size(), 1u);
  EXPECT_EQ(folder.readFile("a.txt"), "old a");
}

TEST_F(PrepareOutputTest, RenameCreatesTheEditedNameAndAsksAgainWhenItExistsToo) {
  // The rename field holds 79 characters: work with names relative to the folder.
  bool created = false;
  {
    FolderGuard inFolder(folder.path());
    ASSERT_TRUE(inFolder.ok());
    folder.writeFile("a.txt", "old a");
    folder.writeFile("taken.txt", "taken");
    ui.replaceChoices = {kReplaceRename, kReplaceRename};
    ui.renames = {"taken.txt", "free.txt"};
    snprintf(name, sizeof name, "a.txt");
    bool skipped = true;
    created = prepareOutput(&out, name, 0, 5, &skipped, nullptr);
    out.closeFile();
  }
  ASSERT_TRUE(created);
  EXPECT_STREQ(name, "free.txt");
  EXPECT_EQ(ui.replacePrompts.size(), 2u);
  EXPECT_TRUE(folder.exists("free.txt"));
  EXPECT_EQ(folder.readFile("taken.txt"), "taken");
  EXPECT_EQ(folder.readFile("a.txt"), "old a");
}

TEST_F(PrepareOutputTest, NoAnswerAtAllKeepsTheFileInsteadOfAskingForever) {
  folder.writeFile("a.txt", "old a");
  setActiveUi(nullptr);  // the silent stand-in cannot show a prompt
  bool skipped = false;
  EXPECT_FALSE(prepare("a.txt", &skipped));
  EXPECT_TRUE(skipped);
  setActiveUi(&ui);
}

TEST_F(PrepareOutputTest, FolderEntryDeletesTheFileInItsWayAfterYes) {
  folder.writeFile("data", "a file");
  ui.replaceChoices = {kReplaceYes};
  snprintf(name, sizeof name, "%s", folder.moduleName("data").c_str());
  bool skipped = true;
  EXPECT_TRUE(prepareOutput(nullptr, name, 0, 0, &skipped, nullptr));
  EXPECT_FALSE(folder.exists("data"));
}

#ifdef _WIN32
TEST(ShortNameClash, AliasOfAnotherFileIsFreedWithoutAsking) {
  TempFolder folder;
  folder.writeFile("program text.txt", "long");
  FoundEntry found;
  ASSERT_TRUE(lookupEntry(folder.moduleName("program text.txt").c_str(), nullptr, &found));
  if (found.shortName[0] == 0) GTEST_SKIP() << "no short names on this file system";
  std::string alias = folder.moduleName(found.shortName);
  ASSERT_TRUE(fileExists(alias.c_str(), nullptr));
  EXPECT_TRUE(resolveShortNameClash(alias.c_str(), nullptr));
  // The file went away and came back under its long name; no placeholder is left. (Which
  // alias it gets then is the file system's choice: Wine derives it from the long name.)
  EXPECT_EQ(folder.readFile("program text.txt"), "long");
  EXPECT_FALSE(folder.exists("rtmp0"));
}

// The temporary names are rtmp0, rtmp123, ... rtmp9963: with all but the last taken the
// last one serves (and is gone again afterwards); with all 82 taken the clash stays, and
// nothing is moved.
TEST(ShortNameClash, TemporaryNamesRunOutAfterTheEightySecond) {
  for (bool lastFree : {true, false}) {
    SCOPED_TRACE(lastFree);
    TempFolder folder;
    folder.writeFile("program text.txt", "long");
    for (int number = 0; number < 10000; number += 123)
      if (!(lastFree && number == 9963)) folder.writeFile("rtmp" + std::to_string(number), "taken");
    FoundEntry found;
    ASSERT_TRUE(lookupEntry(folder.moduleName("program text.txt").c_str(), nullptr, &found));
    if (found.shortName[0] == 0) GTEST_SKIP() << "no short names on this file system";
    const std::string alias = folder.moduleName(found.shortName);
    EXPECT_EQ(resolveShortNameClash(alias.c_str(), nullptr), lastFree);
    EXPECT_EQ(folder.readFile("program text.txt"), "long");
    EXPECT_EQ(folder.readFile("rtmp9963"), lastFree ? "<missing>" : "taken");
    EXPECT_EQ(folder.readFile("rtmp0"), "taken");
  }
}

TEST(ShortNameClash, NamesThatAreNoAliasAreLeftAlone) {
  TempFolder folder;
  folder.writeFile("plain.txt", "x");
  EXPECT_FALSE(resolveShortNameClash(folder.moduleName("plain.txt").c_str(), nullptr));
  EXPECT_FALSE(resolveShortNameClash(folder.moduleName("missing.txt").c_str(), nullptr));
}
#endif

}  // namespace
