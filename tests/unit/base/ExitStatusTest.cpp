// The exit code's precedence rule and the error reporter.
#include <gtest/gtest.h>

#include "base/ExitStatus.h"
#include "base/RunState.h"
#include "support/ScriptedUi.h"

namespace {

struct PrecedenceCase {
  std::vector<int32_t> codes;
  int32_t expected;
};

TEST(ExitStatus, SetCodeKeepsTheMostSevereByPrecedence) {
  const PrecedenceCase cases[] = {
      {{1, 3}, 3},     {{3, 1}, 3},     {{3, 2}, 3},   {{1, 2}, 2},
      {{255, 9}, 9},   {{9, 255}, 9},   {{255, 1}, 255}, {{1, 255}, 1},
      {{2, 255}, 2},   {{3, 5}, 5},     {{5, 3}, 3},   {{255, 2}, 255},
  };
  for (const PrecedenceCase& c : cases) {
    ResetExitStatus();
    for (int32_t code : c.codes) SetCode(code);
    EXPECT_EQ(ExitStatus().code, c.expected) << "first code " << c.codes[0];
  }
}

TEST(ExitStatus, EveryCallCountsWhateverItsEffect) {
  ResetExitStatus();
  for (int32_t code : {1, 1, 255, 3, 2}) SetCode(code);
  EXPECT_EQ(ExitStatus().errorCount, 5);
  EXPECT_EQ(ExitStatus().code, 3);
}

TEST(ExitStatus, ErrorsAfterACancelAreNotShown) {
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
