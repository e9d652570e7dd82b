// Error lines in the message window.
#include <gtest/gtest.h>

#include "base/RunState.h"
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

}  // namespace
