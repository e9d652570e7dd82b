// Programs and shortcuts through the POSIX backend: shell scripts stand in for setup
// programs and report what they received; shortcuts are read back as desktop entries.
// On Windows the same actions are covered end to end under Wine.
#ifndef _WIN32

#include <string.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "platform/Platform.h"
#include "script/ScriptActions.h"
#include "support/TempFolder.h"
#include "ScriptFixture.h"

namespace {

class ProgramTest : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    ASSERT_TRUE(inFolder.ok());
    plat::setEnv("sfxname", "/where/the/installer/is");
  }
  // A script (left without its execute bit, as extraction leaves it) that writes its
  // arguments, one per line, its folder and $sfxname into report.
  void writeReporter(const std::string& name) {
    folder.writeFile(name,
                     "#!/bin/sh\n"
                     "{ for a in \"$@\"; do echo \"[$a]\"; done; pwd; echo \"$sfxname\"; }"
                     " > \"" + folder.name("report") + "\"\n");
  }
  void run(const std::string& command, ProgramKind kind) {
    char buffer[kScriptBufferSize];
    strcpy(buffer, command.c_str());
    RunProgram(&host, buffer, kind);
  }
  std::string report() { return folder.readFile("report"); }
  std::string expected(const std::string& args) {
    return args + folder.path() + "\n/where/the/installer/is\n";
  }

  TempFolder folder;
  FolderGuard inFolder{folder.path()};
};

TEST_F(ProgramTest, PresetupIsWaitedForAndGetsTheCommandTail) {
  writeReporter("pre.sh");
  strcpy(Process().commandTail, " /d");
  run("pre.sh /s \"two words\"", kPresetupProgram);
  EXPECT_EQ(report(), expected("[/s]\n[two words]\n[/d]\n"));
  EXPECT_EQ(host.hides, 1);
  EXPECT_EQ(host.shows, 1);
}

TEST_F(ProgramTest, SplitsTheProgramNameFromItsParameters) {
  plat::createFolder(folder.name("my dir").c_str(), nullptr);
  writeReporter("my dir/set up.sh");
  writeReporter("tool");
  struct Case {
    const char* command;
    const char* args;
  } cases[] = {
      {"\"my dir\\set up.sh\" -x", "[-x]\n"},
      {"\"my dir/set up.sh\"", ""},
      {"tool/q", "[/q]\n"},          // right after a file, "/" starts a switch
      {"./tool -a  -b", "[-a]\n[-b]\n"},  // after a folder it is a separator
      {"tool $HOME;echo `id`", "[$HOME;echo]\n[`id`]\n"},  // no shell reads the text
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    unlink(folder.name("report").c_str());
    run(c.command, kPresetupProgram);
    EXPECT_EQ(report(), expected(c.args));
  }
}

TEST_F(ProgramTest, AMissingPresetupRunsNothing) {
  run("absent.exe -x", kPresetupProgram);
  run("absent", kPresetupProgram);
  EXPECT_EQ(report(), "<missing>");
  EXPECT_EQ(host.hides, 0);
}

TEST_F(ProgramTest, SetupIsWaitedForOnlyInTemporaryMode) {
  folder.writeFile("slow.sh", "#!/bin/sh\nsleep 1\necho done > \"" + folder.name("report") + "\"\n");
  run("slow.sh", kSetupProgram);
  EXPECT_EQ(report(), "<missing>");
  EXPECT_EQ(host.hides, 0);
  sleep(2);
  EXPECT_EQ(report(), "done\n");
  unlink(folder.name("report").c_str());
  SfxSettings().tempMode = true;
  run("slow.sh", kSetupProgram);
  EXPECT_EQ(report(), "done\n");
}

class ShortcutTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    plat::createFolder(folder.name("home").c_str(), nullptr);
    plat::setEnv("HOME", folder.name("home").c_str());
    plat::setEnv("XDG_DATA_HOME", nullptr);
    plat::setEnv("XDG_CONFIG_HOME", nullptr);
    writeReporter("tool.exe");
  }
  void TearDown() override {
    plat::setEnv("HOME", home.c_str());
    ProgramTest::TearDown();
  }
  void shortcut(const char* value) {
    char fields[6][kScriptBufferSize];
    const char* pos = value;
    for (auto& field : fields) pos = SplitField(pos, field);
    ShortcutCommand(fields);
  }
  std::string home = getenv("HOME") ? getenv("HOME") : "/";
};

TEST_F(ShortcutTest, DesktopLinkKeepsTheTargetsExtensionAndPointsAtItsFullPath) {
  shortcut("D,tool.exe");
  EXPECT_EQ(folder.readFile("home/Desktop/tool.exe.desktop"),
            "[Desktop Entry]\nType=Application\nName=tool.exe\nExec=\"" +
                folder.name("tool.exe") + "\"\nPath=" + folder.path() + "\nTerminal=false\n");
}

TEST_F(ShortcutTest, MenuLinkInASubFolderWithArgumentsDescriptionAndName) {
  // Doubled quotes survive the field splitter: field 1 is "tool.exe" -x "a b" 50%.
  shortcut("P,\"\"tool.exe\"\" -x \"\"a b\"\" 50%,Tools\\Deep,Runs the tool,Tool");
  EXPECT_EQ(folder.readFile("home/.local/share/applications/Tools/Deep/Tool.desktop"),
            "[Desktop Entry]\nType=Application\nName=Tool\nComment=Runs the tool\nExec=\"" +
                folder.name("tool.exe") + "\" \"-x\" \"a b\" \"50%%\"\nPath=" + folder.path() +
                "\nTerminal=false\n");
}

TEST_F(ShortcutTest, StartupLinkToADocumentOpensItAndQuotesSpecialCharacters) {
  folder.writeFile("read $me.txt", "text");
  shortcut("t,read $me.txt,,,Read me");
  EXPECT_EQ(folder.readFile("home/.config/autostart/Read me.desktop"),
            "[Desktop Entry]\nType=Application\nName=Read me\nExec=\"xdg-open\" \"" +
                folder.path() + "/read \\\\$me.txt\"\nPath=" + folder.path() +
                "\nTerminal=false\n");
}

TEST_F(ShortcutTest, TheLongestExistingNameBeforeABlankIsTheTarget) {
  writeReporter("my tool");
  shortcut("D,my tool --fast,,,x");
  const std::string entry = folder.readFile("home/Desktop/x.desktop");
  EXPECT_NE(entry.find("Exec=\"" + folder.name("my tool") + "\" \"--fast\"\n"), std::string::npos)
      << entry;
}

TEST_F(ShortcutTest, NamesFromTheScriptStayInsideTheLinkFolder) {
  shortcut("D,tool.exe,..\\..\\escape,,x");
  shortcut("D,tool.exe,,,..");
  EXPECT_FALSE(folder.exists("escape"));
  EXPECT_FALSE(folder.exists("home/escape"));
  EXPECT_FALSE(folder.exists("home/...desktop"));
  EXPECT_FALSE(folder.exists("home/Desktop/x.desktop"));
}

}  // namespace

#endif
