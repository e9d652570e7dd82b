// Error lines in the message window.
#include <gtest/gtest.h>

#include <stdio.h>

#include "base/ExitStatus.h"
#include "base/RunState.h"
#include "platform/Platform.h"
#include "support/ScriptedUi.h"
#include "ui/Reports.h"

namespace {

TEST(Reports, ErrorsAfterACancelAreNotShown) {
  ScriptedUi ui;
  Process().runState = kRunActive;
  Process().errorMessageCount = 0;
  ReportError("CRC failed in %s", "a.txt");
  Process().runState = kRunCancelled;
  ReportError("CRC failed in %s", "b.txt");
  Process().runState = kRunActive;
  ASSERT_EQ(ui.errors().size(), 1u);
  EXPECT_EQ(ui.errors()[0], "CRC failed in a.txt");
  EXPECT_EQ(Process().errorMessageCount, 1);
}

// The poll counts from its first call: for 100 ms it does nothing; afterwards every call
// dispatches one message, the remembered start never moving.
TEST(PollUserBreak, WaitsOutItsFirst100MsThenPumpsOnEveryCall) {
  ScriptedUi ui;
  Process().runState = kRunActive;
  ResetPollUserBreak();
  const uint32_t start = plat::tickCount();
  PollUserBreak();
  PollUserBreak();
  // A reading may lag by one tick step (up to 16 ms on Windows).
  if (plat::tickCount() - start < 80) {
    EXPECT_EQ(ui.pumps, 0);
  }
  plat::sleepMs(150);
  PollUserBreak();
  PollUserBreak();  // at once after the last one: still past the first 100 ms
  EXPECT_EQ(ui.pumps, 2);
}

// A cancel is only seen by a poll after the first 100 ms; that poll ends the process as a
// user break, whatever error was recorded before.
TEST(PollUserBreak, SeesACancelOnlyAfterTheFirst100Ms) {
  EXPECT_EXIT(
      {
        ScriptedUi ui;
        Process().runState = kRunActive;
        ResetPollUserBreak();
        PollUserBreak();
        SetCode(ExitBadData);
        Process().runState = kRunCancelled;
        PollUserBreak();
        fprintf(stderr, "[early poll returned]");
        plat::sleepMs(150);
        PollUserBreak();
        fprintf(stderr, "[survived]");
      },
      ::testing::ExitedWithCode(ExitUserBreak), "^\\[early poll returned\\]$");
}

}  // namespace
