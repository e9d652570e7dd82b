// The allocator's sizes and policies decide when the model restarts, so they are
// checked against hand-worked values.
#include <gtest/gtest.h>

#include "unpack/UnitAllocator.h"

namespace {

constexpr uint32_t U = UnitAllocator::kUnitSize;

int listLength(UnitAllocator& a, int index) {
  int n = 0;
  for (uint32_t p = a.freeLists[index]; p != 0; p = a.read32(p)) n++;
  return n;
}

class UnitAllocatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    heap.startAllocator(1);
    heap.initAllocator();
  }
  UnitAllocator heap;
};

TEST(UnitAllocatorTables, SizeClassesRoundUpToTheSmallestFittingClass) {
  EXPECT_EQ(UnitAllocator::unitsToIndex[5 - 1], 4);
  EXPECT_EQ(UnitAllocator::indexToUnits[4], 6);
  EXPECT_EQ(UnitAllocator::unitsToIndex[128 - 1], 37);
  EXPECT_EQ(UnitAllocator::indexToUnits[37], 128);
  const int expected[] = {1, 2, 3, 4, 6, 8, 10, 12, 15, 18, 21, 24, 28};
  for (int i = 0; i < 13; i++) EXPECT_EQ(UnitAllocator::indexToUnits[i], expected[i]) << i;
  for (int n = 1; n <= 128; n++) {
    const int i = UnitAllocator::unitsToIndex[n - 1];
    EXPECT_GE(UnitAllocator::indexToUnits[i], n);
    if (i > 0) {
      EXPECT_LT(UnitAllocator::indexToUnits[i - 1], n);
    }
  }
}

TEST_F(UnitAllocatorTest, OneMegabyteHeapSplitsIntoTextAndUnits) {
  EXPECT_EQ(heap.size(), 1u << 20);
  EXPECT_EQ(heap.heapEnd, 1048572u);  // 87,381 units
  EXPECT_EQ(heap.unitsStart, 131128u);
  EXPECT_EQ(heap.textLimit, 131128u);
  EXPECT_EQ(heap.highFree - heap.lowFree, 917448u);
  EXPECT_EQ(heap.highFree, 1u << 20);  // four bytes above heapEnd, in the spare unit
}

TEST_F(UnitAllocatorTest, ContextUnitsComeFromTheTopAndTablesFromTheBottom) {
  EXPECT_EQ(heap.takeContextUnit(), (1u << 20) - U);
  EXPECT_EQ(heap.takeUnits(5), 131128u);       // class 4: six units
  EXPECT_EQ(heap.takeUnits(1), 131128u + 6 * U);
}

TEST_F(UnitAllocatorTest, MergedRunOf300UnitsComesBackAsTwoFullBlocksAndOneOf44) {
  // 25 adjacent blocks of 12 units, released into their list.
  uint32_t blocks[25];
  for (uint32_t& b : blocks) b = heap.takeUnits(12);
  for (uint32_t b : blocks) heap.releaseBlock(b, 12);
  ASSERT_EQ(listLength(heap, 7), 25);
  heap.mergeFreeBlocks();
  EXPECT_EQ(listLength(heap, 7), 0);
  EXPECT_EQ(listLength(heap, 37), 2);
  EXPECT_EQ(listLength(heap, 16), 1);  // 44 units
  EXPECT_EQ(UnitAllocator::indexToUnits[16], 44);
  for (int i = 0; i < UnitAllocator::kIndexCount; i++)
    if (i != 37 && i != 16) {
      EXPECT_EQ(listLength(heap, i), 0) << i;
    }
}

TEST_F(UnitAllocatorTest, MergeSplitsAnOddRemainderIntoAClassAndASmallBlock) {
  // 3 + 2 = 5 units merged: no class of 5, so a 4-unit block and a 1-unit block.
  const uint32_t a = heap.takeUnits(3);
  const uint32_t b = heap.takeUnits(2);
  ASSERT_EQ(b, a + 3 * U);
  heap.releaseBlock(a, 3);
  heap.releaseBlock(b, 2);
  heap.mergeFreeBlocks();
  EXPECT_EQ(heap.freeLists[3], a);
  EXPECT_EQ(heap.freeLists[0], a + 4 * U);
}

TEST_F(UnitAllocatorTest, SplitKeepsTheHeadAndFilesTheRest) {
  // 128 units cut to 1: 127 remain, filed as 124 (class 36) and 3 (class 2).
  const uint32_t p = heap.takeUnits(128);
  heap.splitFreeBlock(p, 37, 0);
  EXPECT_EQ(heap.freeLists[36], p + U);
  EXPECT_EQ(heap.freeLists[2], p + 125 * U);
}

TEST_F(UnitAllocatorTest, GrowAndTrimMoveOnlyAcrossClassBoundaries) {
  const uint32_t p = heap.takeUnits(2);
  memset(heap.at(p), 0xAB, 2 * U);
  const uint32_t q = heap.growBlock(p, 2);  // 2 -> 3 units: class 1 to class 2
  ASSERT_NE(q, p);
  EXPECT_EQ(heap.at(q)[2 * U - 1], 0xAB);
  EXPECT_EQ(heap.freeLists[1], p);
  const uint32_t r = heap.takeUnits(5);
  EXPECT_EQ(heap.growBlock(r, 5), r);  // 5 and 6 units share class 4
  EXPECT_EQ(heap.trimBlock(r, 6, 5), r);
  // 6 -> 1 unit with no free 1-unit block: cut in place, the tail filed as 4 + 1 units.
  EXPECT_EQ(heap.trimBlock(r, 6, 1), r);
  EXPECT_EQ(heap.freeLists[3], r + U);
  EXPECT_EQ(heap.freeLists[0], r + 5 * U);
  // Now a 1-unit block is free: trimming copies into it and files the old block.
  const uint32_t s = heap.takeUnits(4);
  *heap.at(s) = 0x77;
  const uint32_t t = heap.trimBlock(s, 4, 1);
  EXPECT_EQ(t, r + 5 * U);
  EXPECT_EQ(*heap.at(t), 0x77);
  EXPECT_EQ(heap.freeLists[3], s);
}

TEST_F(UnitAllocatorTest, SlowPathBorrowsFromTheTextAreaWhenNothingElseIsLeft) {
  // Use up the gap between the two ends.
  while (heap.highFree != heap.lowFree) heap.takeContextUnit();
  const uint32_t limit = heap.textLimit;
  const uint32_t p = heap.takeUnits(2);  // first slow call merges (nothing to merge)
  EXPECT_EQ(p, limit - 2 * U);
  EXPECT_EQ(heap.unitsStart, p);
  EXPECT_EQ(heap.textLimit, p);
  EXPECT_EQ(heap.mergeCountdown, 254);
  // A free block of a larger class is split before the text area is touched again.
  const uint32_t big = heap.takeUnits(128);
  EXPECT_EQ(big, p - 128 * U);
  heap.releaseBlock(big, 128);
  EXPECT_EQ(heap.takeUnits(1), big);
  EXPECT_EQ(heap.textLimit, big);
  EXPECT_EQ(heap.freeLists[36], big + U);
}

TEST_F(UnitAllocatorTest, SlowPathSplitsTheSmallestLargerFreeBlockAndSkipsEmptiedClasses) {
  while (heap.highFree != heap.lowFree) heap.takeContextUnit();
  heap.takeUnits(1);  // the first slow call runs the merge pass
  const uint32_t six = heap.takeUnits(6), twelve = heap.takeUnits(12);  // classes 4 and 7
  heap.releaseBlock(twelve, 12);
  heap.releaseBlock(six, 6);
  EXPECT_EQ(heap.takeUnits(1), six);  // the other 5 units are filed as 4 (class 3) + 1
  EXPECT_EQ(heap.takeUnits(2), six + U);  // class 3's only block, split 2 + 2
  EXPECT_EQ(heap.freeLists[3], 0u);
  EXPECT_EQ(heap.takeUnits(3), twelve);  // class 3 is empty again: the next filled is 7
  EXPECT_EQ(heap.freeLists[7], 0u);
  const uint32_t limit = heap.textLimit;
  EXPECT_EQ(heap.takeUnits(24), limit - 24 * U);  // nothing larger is free: the text area
}

TEST_F(UnitAllocatorTest, ExhaustedHeapAnswersNull) {
  heap.textPos = heap.textLimit - 2 * U;  // text area nearly full
  while (heap.highFree != heap.lowFree) heap.takeContextUnit();
  const uint32_t limit = heap.textLimit;  // taking the unit moves the limit down
  EXPECT_EQ(heap.takeUnits(1), limit - U);
  EXPECT_EQ(heap.textLimit, limit - U);
  EXPECT_EQ(heap.takeUnits(1), 0u);  // 12 bytes would not be less than the 12 left
}

TEST(UnitAllocatorLifetime, SameSizeKeepsTheHeapAndOtherSizesReplaceIt) {
  UnitAllocator heap;
  EXPECT_FALSE(heap.exists());
  heap.startAllocator(2);
  heap.initAllocator();
  *heap.at(100) = 0x5A;
  heap.startAllocator(2);
  EXPECT_EQ(*heap.at(100), 0x5A);
  heap.startAllocator(3);
  EXPECT_EQ(heap.size(), 3u << 20);
  heap.stopAllocator();
  EXPECT_FALSE(heap.exists());
  EXPECT_FALSE(heap.isRecord(12));
}

}  // namespace
