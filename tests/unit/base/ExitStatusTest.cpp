// The exit code's precedence rule and the fatal end.
#include <gtest/gtest.h>

#include <stdio.h>

#include "base/ExitStatus.h"
#include "base/RunState.h"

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

// The clean-ups run in their fixed order, whatever the order of registration, with the
// run password wiped before the keys; the process ends with the code given to Fatal.
void noteOutputs() { fprintf(stderr, "[outputs]"); }
void noteFrontEnd() { fprintf(stderr, "[front end]"); }
void noteKeys() { fprintf(stderr, Process().runPassword[0] == 0 ? "[keys, password wiped]" : "[keys]"); }

TEST(ExitStatus, FatalRunsTheCleanupsInTheirOrderAndEndsWithItsCode) {
  EXPECT_EXIT(
      {
        snprintf(Process().runPassword, sizeof Process().runPassword, "secret");
        RegisterFatalCleanup(kCleanupKeys, noteKeys);
        RegisterFatalCleanup(kCleanupFrontEnd, noteFrontEnd);
        RegisterFatalCleanup(kCleanupOutputs, noteOutputs);
        SetCode(ExitBadData);
        Fatal(ExitWriteFailed);
      },
      ::testing::ExitedWithCode(ExitWriteFailed), "^\\[outputs\\]\\[front end\\]\\[keys, password wiped\\]$");
}

}  // namespace
