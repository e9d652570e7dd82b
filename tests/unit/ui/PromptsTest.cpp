// The progress the logic hands to the front end.
#include <gtest/gtest.h>

#include "support/ScriptedUi.h"
#include "ui/Prompts.h"

namespace {

// Counts above a million are shifted right by 8 bits on both sides before dividing, so
// that done × 100 cannot overflow; the percentage is rounded down.
TEST(Percent, OfDoneAndTotal) {
  const struct {
    uint64_t done, total;
    int percent;
  } cases[] = {
      {0, 0, 0},
      {5, 0, 0},
      {7, 3, 100},
      {1000000, 4000000, 25},  // not shifted: exactly a million
      {1000001, 4000000, 24},  // shifted: 3906 of 15625
      {2000000, 4000000, 49},  // shifted: 7812 of 15625
      {4000000, 4000000, 100},
      {2500000000ull, 5000000000ull, 50},
      {1000000000000000000ull, 2000000000000000000ull, 50},  // done × 100 would overflow
  };
  for (const auto& c : cases) EXPECT_EQ(Percent(c.done, c.total), c.percent) << c.done << " of " << c.total;
}

TEST(Percent, ShowProgressSetsTheBarFromTotalAndDoneAndPumpsOnce) {
  ScriptedUi ui;
  ShowProgress(4000000, 2000000, 0, 0);
  EXPECT_EQ(ui.progress, std::vector<int>{49});
  EXPECT_EQ(ui.pumps, 1);
}

}  // namespace
