// The distance slot the writer computes for a distance is the one whose base and extra
// bits cover it, for every distance the window allows (the decoder reads the slot's base
// plus its extra bits, so any other slot would decode to another distance).
#include <gtest/gtest.h>

#include "LzCodes.h"

using namespace vokpack;

TEST(LzCodes, EveryDistanceFallsInTheSlotComputedForIt) {
  unsigned previous = 0;
  for (uint32_t value = 0; value < kLzMaxDistance; value++) {
    const unsigned slot = kSlots.slotOf(value);
    ASSERT_LT(slot, 60u) << value;
    ASSERT_GE(value, kSlots.base[slot]) << value;
    ASSERT_LT(value - kSlots.base[slot], uint32_t(1) << kSlots.bits[slot]) << value;
    ASSERT_GE(slot, previous) << value;
    previous = slot;
  }
  EXPECT_EQ(previous, 59u);
}
