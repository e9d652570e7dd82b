// The command-line scan: the silent switch as before, and the destination and log
// switches read as whole words from the switch part, quotes grouping.
#include <gtest/gtest.h>

#include <string>

#include "base/RunState.h"
#include "run/Entry.h"
#include "script/CommandSwitches.h"
#include "script/SfxSettings.h"

namespace {

struct Scan {
  bool silent;
  std::string tail, destination, log;
};

Scan scan(const char* commandLine) {
  SfxSettingsData& settings = SfxSettings();
  settings = SfxSettingsData();
  ScanCommandLine(commandLine);
  Scan out{settings.silentLevel == 1 && settings.silentFromCommandLine, Process().commandTail,
           settings.commandDestination, settings.logFile};
  settings = SfxSettingsData();
  return out;
}

struct ScanCase {
  const char* commandLine;
  bool silent;
  const char* destination;
  const char* log;
};

TEST(CommandSwitches, DestinationAndLogBesideTheSilentSwitch) {
  const ScanCase cases[] = {
      {"\"C:\\setup.exe\" /s /d=C:\\Apps\\Tool /log=C:\\t\\i.log", true, "C:\\Apps\\Tool", "C:\\t\\i.log"},
      {"setup.exe /D=\"C:\\Program Files\\Tool\" /LOG=i.log", false, "C:\\Program Files\\Tool", "i.log"},
      {"setup.exe \"/d=C:\\Program Files\\Tool\" /s", true, "C:\\Program Files\\Tool", ""},
      {"setup.exe /d=C:\\first /d=C:\\second", false, "C:\\second", ""},
      // The silent switch keeps its own rules: "/s" inside a quoted destination is not one,
      // a "/s" that ends an unquoted value is (quote such paths).
      {"setup.exe \"/d=C:/x/s\"", false, "C:/x/s", ""},
      {"setup.exe /d=C:/x/s", true, "C:/x/s", ""},
      // Not whole switch words: nothing taken.
      {"setup.exe x/d=C:\\no /logfile=x", false, "", ""},
      {"setup.exe /d= /log=", false, "", ""},
      {"\"setup.exe /d=C:\\no", false, "", ""},  // no closing quote: no switches at all
  };
  for (const ScanCase& c : cases) {
    const Scan got = scan(c.commandLine);
    EXPECT_EQ(got.silent, c.silent) << c.commandLine;
    EXPECT_EQ(got.destination, c.destination) << c.commandLine;
    EXPECT_EQ(got.log, c.log) << c.commandLine;
  }
}

TEST(CommandSwitches, TheSwitchPartIsPassedOnUnchanged) {
  const Scan got = scan("\"C:\\setup.exe\" /s \"/d=C:\\a b\" /log=x.log");
  EXPECT_EQ(got.tail, " /s \"/d=C:\\a b\" /log=x.log");
}

TEST(CommandSwitches, SilentSwitchEdgeCasesStillHold) {
  const struct {
    const char* commandLine;
    bool silent;
    const char* tail;
  } cases[] = {
      {"\"C:\\p q\\setup.exe\" /s", true, " /s"},
      {"setup.exe -s", true, " -s"},
      {"\"setup.exe\"/s", true, "/s"},
      {"setup.exe /d \"x -s\"", false, " /d \"x -s\""},
      {"setup.exe /sx", false, " /sx"},
      {"setup.exe a-s", false, " a-s"},
      {"\"setup.exe /s", false, ""},
      {"\"setup.exe\"   ", false, ""},
      // Upper case after a tab; an unquoted path whose blank starts the switch part early.
      {"setup.exe\t-S", true, "\t-S"},
      {"C:\\My Tools\\setup.exe /S", true, " Tools\\setup.exe /S"},
  };
  for (const auto& c : cases) {
    const Scan got = scan(c.commandLine);
    EXPECT_EQ(got.silent, c.silent) << c.commandLine;
    EXPECT_EQ(got.tail, c.tail) << c.commandLine;
  }
}

#ifndef _WIN32
TEST(CommandSwitches, DashDTakesTheNextWordOnPosix) {
  EXPECT_EQ(scan("\"/x/setup\" -d \"/opt/my app\" /s").destination, "/opt/my app");
  EXPECT_EQ(scan("\"/x/setup\" -d").destination, "");
  EXPECT_EQ(scan("\"/x/setup\" -dx /opt").destination, "");
}
#endif

TEST(CommandSwitches, HelpAndVersionAreWholeWords) {
  EXPECT_TRUE(HasSwitchWord(" /s --help", "--help"));
  EXPECT_TRUE(HasSwitchWord(" \"--version\"", "--version"));
  EXPECT_FALSE(HasSwitchWord(" --helpme", "--help"));
  EXPECT_FALSE(HasSwitchWord("", "--help"));
}

TEST(CommandSwitches, CommandLineDestinationGivesWayToTemporaryMode) {
  SfxSettingsData& settings = SfxSettings();
  settings = SfxSettingsData();
  EXPECT_EQ(CommandLineDestination(), nullptr);
  snprintf(settings.commandDestination, sizeof settings.commandDestination, "C:\\Apps");
  EXPECT_STREQ(CommandLineDestination(), "C:\\Apps");
  settings.tempMode = true;  // that folder is removed at the end: never the user's choice
  EXPECT_EQ(CommandLineDestination(), nullptr);
  settings = SfxSettingsData();
}

}  // namespace
