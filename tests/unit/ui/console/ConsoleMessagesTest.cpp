// Message lines and the progress bar: colour and the bar only on a terminal, the bar
// out of the way of every line and prompt, Ctrl+C turned into Cancel at the pump.
#include <gtest/gtest.h>

#include "ConsoleFixture.h"
#include "base/RunState.h"
#include "ui/console/ConsoleBreak.h"

namespace {

const std::string kBar45 = "\r[" + std::string(18, '#') + std::string(22, ' ') + "]  45%";

TEST(ConsoleMessages, ErrorLinesAreRedOnlyOnATerminal) {
  {
    ConsoleFixture console("", false);
    console.ui().appendMessage(true, "CRC failed in a.txt");
    console.ui().appendMessage(false, "Extracting b.txt");
    EXPECT_EQ(console.output(), "CRC failed in a.txt\nExtracting b.txt\n");
  }
  {
    ConsoleFixture console("", true);
    console.ui().appendMessage(true, "CRC failed in a.txt");
    console.ui().appendMessage(false, "Extracting b.txt");
    EXPECT_EQ(console.output(),
              "\033[1;31mCRC failed in a.txt\033[0m\nExtracting b.txt\n");
  }
}

TEST(ConsoleMessages, NoProgressBarWithoutATerminal) {
  ConsoleFixture console("", false);
  console.ui().setProgress(45);
  console.ui().pumpOneMessage();
  console.ui().appendMessage(false, "Extracting a.txt");
  console.ui().endProgress();
  EXPECT_EQ(console.output(), "Extracting a.txt\n");
}

TEST(ConsoleMessages, TheBarMakesWayForMessageLinesAndComesBack) {
  ConsoleFixture console("", true);
  console.ui().setProgress(45);
  EXPECT_EQ(console.output(), kBar45);
  console.ui().setProgress(45);
  EXPECT_EQ(console.output(), "");  // unchanged: not redrawn
  console.ui().appendMessage(false, "Extracting a.txt");
  EXPECT_EQ(console.output(), "\r\033[KExtracting a.txt\n" + kBar45);
  console.ui().setProgress(250);
  EXPECT_EQ(console.output(), "\r[" + std::string(40, '#') + "] 100%");
  console.ui().endProgress();
  EXPECT_EQ(console.output(), "\n");
}

TEST(ConsoleMessages, APromptClearsTheBarAndThePumpRedrawsIt) {
  ConsoleFixture console("\n", true);
  console.ui().setProgress(45);
  console.output();
  char name[kNameSize] = "disk2.vok";
  ASSERT_TRUE(console.ui().promptNextVolume(name));
  std::string asked = console.output();
  EXPECT_EQ(asked.rfind("\r\033[K", 0), 0u) << asked;
  EXPECT_EQ(asked.find("]  45%"), std::string::npos);
  console.ui().pumpOneMessage();
  EXPECT_EQ(console.output(), kBar45);
}

TEST(ConsoleMessages, TheFatalEndClosesTheBarLine) {
  ConsoleFixture console("", true);
  console.ui().setProgress(45);
  console.output();
  console.ui().finishAfterFatalError();
  EXPECT_EQ(console.output(), "\n");
}

TEST(ConsoleMessages, ThePumpTurnsCtrlCIntoCancelDuringARun) {
  struct Case {
    bool pressed;
    RunState before;
    RunState after;
  };
  const Case cases[] = {
      {false, kRunActive, kRunActive},
      {true, kRunActive, kRunCancelled},
      {true, kRunClosing, kRunClosing},
  };
  for (const Case& c : cases) {
    ConsoleFixture console("");
    Process().runState = c.before;
    if (c.pressed) RequestBreak();
    console.ui().pumpOneMessage();
    EXPECT_EQ(Process().runState, c.after);
    RemoveBreakHandler();
  }
  Process().runState = kRunActive;
}

}  // namespace
