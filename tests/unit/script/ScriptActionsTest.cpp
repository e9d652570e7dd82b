// The script's actions with the platform's real backend, each in a folder of its own:
// the temporary folder and its question, programs, Delete, shortcuts, the remembered
// destination.
#include <stdlib.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif
#include <string.h>

#include <string>

#include "base/ExitStatus.h"
#include "platform/Platform.h"
#include "script/ScriptActions.h"
#include "script/ScriptRunner.h"
#include "support/ScriptedUi.h"
#include "support/TempFolder.h"
#include "ScriptFixture.h"

namespace {

// Runs a test inside a fresh folder and goes back to where it was afterwards.
class ActionTest : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    ASSERT_TRUE(inFolder.ok());
  }
  void mkdir(const std::string& relative) {
    plat::createFolder(folder.name(relative).c_str(), nullptr);
  }
  TempFolder folder;
  FolderGuard inFolder{folder.path()};
};

// The system's temporary folder is the test's own folder for the test's duration.
class TempMode : public ActionTest {
 protected:
  void SetUp() override {
    ActionTest::SetUp();
    for (int i = 0; i < 3; i++) {
      const char* value = getenv(kNames[i]);
      saved[i] = value != nullptr ? value : "";
      wasSet[i] = value != nullptr;
      plat::setEnv(kNames[i], folder.path().c_str());
    }
  }
  void TearDown() override {
    for (int i = 0; i < 3; i++) plat::setEnv(kNames[i], wasSet[i] ? saved[i].c_str() : nullptr);
    ActionTest::TearDown();
  }
  static constexpr const char* kNames[3] = {"TMPDIR", "TMP", "TEMP"};
  std::string saved[3];
  bool wasSet[3] = {};
};

// The folder exists, new and private, before the question waits for an answer: nobody
// else can make it first or plant anything in it meanwhile.
TEST_F(TempMode, MakesANewPrivateFolderBeforeTheQuestion) {
  mkdir("VokSFX0");
  folder.writeFile("VokSFX1", "a file takes the name too");
  host.answers = {true, true};
  PrepareTempFolder(&host, "Go?", "Go?", "");
  const std::string first = host.destination;
  PrepareTempFolder(&host, "Go?", "Go?", "");
  ASSERT_EQ(host.questions.size(), 2u);
  EXPECT_NE(host.destination, first);
  for (const std::string& made : {first, host.destination}) {
    SCOPED_TRACE(made);
    EXPECT_EQ(made.find(folder.path()), 0u);
    const std::string leaf = made.substr(folder.path().size() + 1);
    EXPECT_EQ(leaf.size(), 12u);
    EXPECT_EQ(leaf.substr(0, 6), "VokSFX");
    EXPECT_EQ(plat::getAttributes(made.c_str(), nullptr) & plat::kAttrFolder, plat::kAttrFolder);
#ifndef _WIN32
    struct stat st;
    ASSERT_EQ(stat(made.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
#endif
  }
  EXPECT_EQ(folder.readFile("VokSFX1"), "a file takes the name too");
}

TEST_F(TempMode, AsksTheQuestionInBothFormsAndAcceptsYes) {
  struct Case {
    const char* value;
    const char* asked;
  } cases[] = {
      {"Install now?,Setup", "Install now?|Setup"},
      {"Line one\\nC:\\\\dir@Caption", "Line one\nC:\\dir|Caption"},
      {"Mail a@b,Title", "Mail a@b|Title"},  // with a comma the at sign is text
      {"Just asking", "Just asking|"},
  };
  char fields[2][kScriptBufferSize];
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    host = RecordingHost();
    host.answers = {true};
    SplitField(SplitField(c.value, fields[0]), fields[1]);
    PrepareTempFolder(&host, c.value, fields[0], fields[1]);
    ASSERT_EQ(host.questions.size(), 1u);
    EXPECT_EQ(host.questions[0], c.asked);
    EXPECT_EQ(Process().runState, kRunActive);
    EXPECT_EQ(host.endedWith, -1);
  }
}

TEST_F(TempMode, DecliningCancelsAndRemovesTheEmptyFolder) {
  host.answers = {false};
  PrepareTempFolder(&host, "Go?", "Go?", "");
  EXPECT_EQ(Process().runState, kRunCancelled);
  EXPECT_TRUE(SfxSettings().keepTempFolder);
  EXPECT_EQ(host.endedWith, 1);
  ASSERT_FALSE(host.destination.empty());
  EXPECT_EQ(plat::getAttributes(host.destination.c_str(), nullptr), plat::kNoAttributes);
}

TEST_F(TempMode, TheSilentSwitchSkipsTheQuestion) {
  SfxSettings().silentFromCommandLine = true;
  PrepareTempFolder(&host, "Go?", "Go?", "");
  EXPECT_TRUE(host.questions.empty());
  EXPECT_EQ(Process().runState, kRunActive);
}

// Only the folder this run made is removed, and only while it is the current folder; a
// folder that merely has such a name (the user's own, where the run started) stays.
TEST_F(TempMode, RemovalTakesOnlyTheFolderThisRunMadeWhileCurrent) {
  mkdir("VokSFX4");
  folder.writeFile("VokSFX4/file.txt", "the user's");
  mkdir("other");
  host.answers = {true};
  PrepareTempFolder(&host, "Go?", "Go?", "");
  const std::string made = host.destination;
  ASSERT_FALSE(made.empty());

  ASSERT_TRUE(plat::setCurrentDirectory(folder.name("VokSFX4").c_str()));
  RemoveTempFolder();
  EXPECT_EQ(folder.readFile("VokSFX4/file.txt"), "the user's");

  ASSERT_TRUE(plat::setCurrentDirectory(folder.name("other").c_str()));
  RemoveTempFolder();
  EXPECT_TRUE(folder.exists("other"));

  ASSERT_TRUE(plat::setCurrentDirectory(made.c_str()));
  SfxSettings().keepTempFolder = true;
  RemoveTempFolder();
  EXPECT_NE(plat::getAttributes(made.c_str(), nullptr), plat::kNoAttributes);

  SfxSettings().keepTempFolder = false;
  RemoveTempFolder();
  EXPECT_EQ(plat::getAttributes(made.c_str(), nullptr), plat::kNoAttributes);
  char now[kNameSize];
  ASSERT_TRUE(plat::currentDirectory(now, sizeof now));
  EXPECT_EQ(std::string(now), folder.path());
}

// Without a private folder there is nowhere safe to extract: the run stops with an error,
// before the question, and no destination is proposed.
TEST_F(TempMode, AFolderThatCannotBeMadeStopsTheRun) {
  for (const char* name : kNames) plat::setEnv(name, folder.name("missing").c_str());
  ScriptedUi ui;
  ResetExitStatus();
  host.answers = {true};
  PrepareTempFolder(&host, "Go?", "Go?", "");
  EXPECT_TRUE(host.destination.empty());
  EXPECT_TRUE(host.questions.empty());
  EXPECT_NE(Process().runState, kRunActive);
  EXPECT_EQ(host.endedWith, 1);
  EXPECT_EQ(ExitStatus().code, ExitCreateFailed);
  EXPECT_EQ(ui.errors().size(), 1u);
  EXPECT_FALSE(folder.exists("missing"));
  ResetExitStatus();
}

TEST(UnescapeQuestion, TurnsOnlyTheTwoPairsIntoCharacters) {
  char out[64];
  UnescapeQuestion("a\\nb\\\\n\\t\\", out, sizeof out);
  EXPECT_STREQ(out, "a\nb\\n\\t\\");
  UnescapeQuestion("0123456789", out, 5);
  EXPECT_STREQ(out, "0123");
}

class DeleteCommand : public ActionTest {};

TEST_F(DeleteCommand, RemovesMatchingFilesAndFoldersAndKeepsTheRest) {
  folder.writeFile("a.old", "a");
  folder.writeFile("b.OLD.txt", "b");
  folder.writeFile("keep.txt", "k");
  mkdir("cache.old");
  mkdir("cache.old/deep");
  folder.writeFile("cache.old/deep/x", "x");
  mkdir("sub");
  folder.writeFile("sub/c.old", "c");
  folder.writeFile("sub/d.txt", "d");

  DeleteByMask("*.old");
  DeleteByMask("sub\\*.old");
  EXPECT_FALSE(folder.exists("a.old"));
  EXPECT_FALSE(folder.exists("cache.old"));
  EXPECT_FALSE(folder.exists("sub/c.old"));
  EXPECT_TRUE(folder.exists("b.OLD.txt"));
  EXPECT_TRUE(folder.exists("keep.txt"));
  EXPECT_TRUE(folder.exists("sub/d.txt"));
}

TEST_F(DeleteCommand, NeverReachesOutsideTheCurrentFolder) {
  mkdir("outside");
  folder.writeFile("outside/victim.txt", "v");
  mkdir("dest");
  mkdir("dest/sub");
  ASSERT_TRUE(plat::setCurrentDirectory(folder.name("dest").c_str()));
  const std::string absolute = folder.moduleName("outside\\*");
  for (const char* mask : {"..\\outside\\*", "../outside/*", "sub\\..\\..\\outside\\*",
                           "...\\outside\\*", ". .\\outside\\*", absolute.c_str(), "\\*",
                           "C:\\*", ""}) {
    SCOPED_TRACE(mask);
    DeleteByMask(mask);
    EXPECT_TRUE(folder.exists("outside/victim.txt"));
  }
}

TEST(ContainedPath, AcceptsOnlyNamesBelowTheFolder) {
  for (const char* good : {"a", "a\\b", "a/b.c", ".\\a", "a..b", "..a", "*.tmp"})
    EXPECT_TRUE(IsContainedRelativePath(good)) << good;
  for (const char* bad : {"", "..", "a\\..", "..\\a", "a/../b", "\\a", "/a", "C:a", "c:\\a",
                          "...", " ..", "a\\. .\\b"})
    EXPECT_FALSE(IsContainedRelativePath(bad)) << bad;
}

class SavedDestination : public ActionTest {
 protected:
  void SetUp() override {
    ActionTest::SetUp();
    plat::setEnv("XDG_CONFIG_HOME", folder.path().c_str());
    SfxSettings().savePathEnabled = true;
    // Windows keeps the values in the registry, which outlives the test: every test
    // uses script paths of its own.
    const std::string unique = folder.path().substr(folder.path().find_last_of("\\/") + 1);
    tool = "C:\\Apps\\" + unique;
    other = "C:\\Other\\" + unique;
    unknown = "C:\\Unknown\\" + unique;
    strcpy(SfxSettings().scriptDestination, tool.c_str());
  }
  void TearDown() override {
    plat::setEnv("XDG_CONFIG_HOME", nullptr);
    ActionTest::TearDown();
  }
  std::string recalled(const std::string& scriptPath) {
    char path[kNameSize];
    strcpy(path, scriptPath.c_str());
    LoadSavedDestination(path);
    return path;
  }
  std::string tool, other, unknown;
};

TEST(DestinationValueName, TurnsEverySeparatorAndColonIntoPercent) {
  char name[64];
  DestinationValueName("D:\\Program Files\\Tool/x", name, sizeof name);
  EXPECT_STREQ(name, "D%%Program Files%Tool%x");
}

TEST_F(SavedDestination, RemembersPerScriptPathAndReplacesTheOldValue) {
  SaveDestination("E:\\first");
  SaveDestination("E:\\odd = name\\x");
  strcpy(SfxSettings().scriptDestination, other.c_str());
  SaveDestination("F:\\other");
  EXPECT_EQ(recalled(tool), "E:\\odd = name\\x");
  EXPECT_EQ(recalled(other), "F:\\other");
  EXPECT_EQ(recalled(unknown), unknown);
}

TEST_F(SavedDestination, DoesNothingWithoutSavePathOrScriptPath) {
  SfxSettings().savePathEnabled = false;
  SaveDestination("E:\\first");
  SfxSettings().savePathEnabled = true;
  SfxSettings().scriptDestination[0] = 0;
  SaveDestination("E:\\second");
  EXPECT_EQ(recalled(tool), tool);
}

}  // namespace
