// RunScript: which command acts in which phase, and what the setting commands leave in
// SfxSettings and in the dialog.
#include <string>

#include "platform/Platform.h"
#include "script/ScriptRunner.h"
#include "support/TempFolder.h"
#include "ui/Prompts.h"
#include "ScriptFixture.h"

namespace {

class ScriptRunner : public ScriptTest {};

TEST_F(ScriptRunner, SilentTakesADigitOrTwoAndNeverLowersTheSwitch) {
  struct Case {
    const char* script;
    int before, after;
  } cases[] = {
      {"Silent", 0, 2},   {"Silent=", 0, 2},  {"Silent=1", 0, 1}, {"Silent=7", 0, 7},
      {"Silent=x", 0, 2}, {"Silent=0", 2, 0}, {"silent=1", 0, 1}, {"Silent=0", 1, 1},
      {"Silent=2", 1, 1}, {" Silent=1", 0, 0}, {"Silent =1", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    SfxSettings().silentLevel = c.before;
    RunScript(&host, c.script, PhaseShortcuts);  // acts in every phase
    EXPECT_EQ(SfxSettings().silentLevel, c.after);
  }
}

TEST_F(ScriptRunner, OverwriteSetsThePolicyByItsFirstCharacter) {
  struct Case {
    const char* script;
    bool all, skip;
  } cases[] = {
      {"Overwrite", true, false},    {"Overwrite=1", true, false}, {"Overwrite=2", false, true},
      {"Overwrite=0", false, false}, {"Overwrite=3", true, true},  // 3 leaves both as set
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    ReplacePolicy().overwriteAll = ReplacePolicy().skipExisting = true;
    RunScript(&host, c.script, PhaseDialog);
    EXPECT_EQ(ReplacePolicy().overwriteAll, c.all);
    EXPECT_EQ(ReplacePolicy().skipExisting, c.skip);
  }
}

TEST_F(ScriptRunner, TextsAreJoinedWithLineBreaksEvenAfterAnEmptyOne) {
  RunScript(&host, "Text=\r\nText=a\r\nText\r\n{\r\nline one   \r\n}\r\n", PhaseDialog);
  EXPECT_STREQ(SfxSettings().dialogText, "<br>a<br>line one\r\n");
}

TEST_F(ScriptRunner, CommandsActOnlyInTheirPhase) {
  const char* script =
      "Text=t\nTitle=T\nSavePath\nLicense=L\n{\nlicence\n}\nTempMode\nPath=C:\\x\n";
  RunScript(&host, script, PhaseDelete);
  EXPECT_EQ(SfxSettings().dialogText, nullptr);
  EXPECT_EQ(SfxSettings().licenseText, nullptr);
  EXPECT_FALSE(SfxSettings().savePathEnabled);
  EXPECT_FALSE(SfxSettings().tempMode);
  EXPECT_TRUE(host.titles.empty());
  EXPECT_EQ(host.destination, "");

  RunScript(&host, script, PhasePrescan);
  EXPECT_TRUE(SfxSettings().savePathEnabled);
  EXPECT_TRUE(SfxSettings().tempMode);
  EXPECT_EQ(SfxSettings().dialogText, nullptr);

  RunScript(&host, script, PhaseLicense);
  EXPECT_STREQ(SfxSettings().licenseText, "licence\r\n");
  EXPECT_EQ(host.titles, std::vector<std::string>{"L"});

  RunScript(&host, script, PhaseDialog);
  EXPECT_STREQ(SfxSettings().dialogText, "t");
  EXPECT_EQ(host.titles.back(), "T");
  EXPECT_EQ(host.destination, "C:\\x");
}

TEST_F(ScriptRunner, TempModeRaisesOnlyAnInteractiveLevelAndALaterSilentUndoesIt) {
  RunScript(&host, "TempMode\nSilent=0", PhasePrescan);
  EXPECT_TRUE(SfxSettings().tempMode);
  EXPECT_EQ(SfxSettings().silentLevel, 0);
  SfxSettings().silentLevel = 7;
  RunScript(&host, "TempMode", PhasePrescan);
  EXPECT_EQ(SfxSettings().silentLevel, 7);
}

TEST_F(ScriptRunner, BlockLinesAreReadAgainAsCommands) {
  RunScript(&host, "Text\n{\nSilent=5\n}\n", PhaseDialog);
  EXPECT_STREQ(SfxSettings().dialogText, "Silent=5\r\n");
  EXPECT_EQ(SfxSettings().silentLevel, 5);
}

TEST_F(ScriptRunner, ALaterLicenceReplacesTheEarlierAndAnEmptyValueKeepsTheTitle) {
  RunScript(&host, "License=First\n{\none\n}\nLicense\n{\ntwo\n}\n", PhaseLicense);
  EXPECT_STREQ(SfxSettings().licenseText, "two\r\n");
  EXPECT_EQ(host.titles, std::vector<std::string>{"First"});
}

TEST_F(ScriptRunner, NothingHappensWithoutAScript) {
  RunScript(&host, nullptr, PhasePrescan);
  EXPECT_FALSE(SfxSettings().tempMode);
}

class PathCommand : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    plat::programFilesFolder(programFiles, sizeof programFiles);
    plat::setEnv("VOK_SCRIPT_DRIVE", "Q:");
  }
  std::string destinationOf(const std::string& value) {
    host = RecordingHost();
    RunScript(&host, ("Path=" + value).c_str(), PhaseDialog);
    EXPECT_EQ(std::string(SfxSettings().scriptDestination), host.destination);
    return host.destination;
  }
  std::string below(const std::string& rest) {
    std::string base = programFiles;
    if (!base.empty() && base.back() != '\\' && base.back() != '/') base += '\\';
    return base + rest;
  }
  char programFiles[kNameSize] = {};
};

TEST_F(PathCommand, GivesEachFormOfPath) {
  EXPECT_EQ(destinationOf("Apps\\Tool"), below("Apps\\Tool"));
  EXPECT_EQ(destinationOf(""), below(""));
  EXPECT_EQ(destinationOf(".\\rel\\dir"), "rel\\dir");
  EXPECT_EQ(destinationOf("\"C:\\With Blank\\Tool\""), "C:\\With Blank\\Tool");
  EXPECT_EQ(destinationOf("\"Quoted\\Tool\""), below("Quoted\\Tool"));
  EXPECT_EQ(destinationOf("\\\\server\\share\\x"), "\\\\server\\share\\x");
  EXPECT_EQ(destinationOf("%VOK_SCRIPT_DRIVE%\\Tool"), "Q:\\Tool");
  EXPECT_EQ(destinationOf("/opt/tool"), "/opt/tool");
  EXPECT_EQ(destinationOf("./rel"), "rel");
  EXPECT_EQ(host.choices, std::vector<std::string>{"rel"});
}

TEST_F(PathCommand, OffersTheRememberedFolderBesideTheScriptsOwn) {
  TempFolder home;
  plat::setEnv("XDG_CONFIG_HOME", home.path().c_str());
  // Windows keeps the value in the registry: the script path is the test's own.
  const std::string unique = home.path().substr(home.path().find_last_of("\\/") + 1);
  const std::string script = "SavePath\nPath=C:\\Apps\\" + unique;
  ASSERT_TRUE(plat::saveRememberedFolder(("C%%Apps%" + unique).c_str(), "D:\\Chosen"));
  RunScript(&host, script.c_str(), PhasePrescan);
  RunScript(&host, script.c_str(), PhaseDialog);
  EXPECT_EQ(std::string(SfxSettings().scriptDestination), "C:\\Apps\\" + unique);
  EXPECT_EQ(host.destination, "D:\\Chosen");
  EXPECT_EQ(host.choices, (std::vector<std::string>{"C:\\Apps\\" + unique, "D:\\Chosen"}));
  plat::setEnv("XDG_CONFIG_HOME", nullptr);
}

}  // namespace
