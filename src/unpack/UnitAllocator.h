// UnitAllocator: the PPM model's private heap. One block of 1 to 256 MB holds a text area
// that grows upwards from the bottom and an area of 12-byte units for contexts and state
// tables. The model's restarts happen when this allocator runs dry, so its sizes, size
// classes and merging policy are part of the format and must not be "improved".
//
// References are 32-bit offsets from heapStart; 0 is the null reference (the text area
// starts at offset 0 but no record ever begins there: text successors point one byte past
// a written symbol, and units always lie above the text). The block carries zeroed slack
// behind the last unit so that a record reached through a damaged reference can be read
// in full without leaving the allocation; the allocator itself never hands out the slack.
#pragma once

#include <string.h>

#include "base/Types.h"

class UnitAllocator {
 public:
  static constexpr uint32_t kUnitSize = 12;
  static constexpr int kIndexCount = 38;

  UnitAllocator();
  ~UnitAllocator();
  UnitAllocator(const UnitAllocator&) = delete;
  UnitAllocator& operator=(const UnitAllocator&) = delete;

  // Keeps the heap when the size is unchanged. A failed allocation is the process's
  // out-of-memory error and does not return.
  bool startAllocator(uint32_t mb);
  void stopAllocator();
  bool exists() const { return size_ != 0; }
  uint32_t size() const { return size_; }

  void initAllocator();
  uint32_t takeContextUnit();
  uint32_t takeUnits(uint32_t n);
  uint32_t growBlock(uint32_t p, uint32_t oldUnits);
  uint32_t trimBlock(uint32_t p, uint32_t oldUnits, uint32_t newUnits);
  void releaseBlock(uint32_t p, uint32_t units) { pushFree(p, unitsToIndex[units - 1]); }

  // The bytes behind references. Little-endian fields, read as laid out.
  uint8_t* at(uint32_t ref) { return heap_ + ref; }
  const uint8_t* at(uint32_t ref) const { return heap_ + ref; }
  uint16_t read16(uint32_t ref) const { uint16_t v; memcpy(&v, heap_ + ref, 2); return v; }
  uint32_t read32(uint32_t ref) const { uint32_t v; memcpy(&v, heap_ + ref, 4); return v; }
  void write16(uint32_t ref, uint16_t v) { memcpy(heap_ + ref, &v, 2); }
  void write32(uint32_t ref, uint32_t v) { memcpy(heap_ + ref, &v, 4); }

  // A reference names a record of the units area only if it lies above the text.
  bool isRecord(uint32_t ref) const { return ref > textPos && ref <= heapEnd; }

  // Allocator state, offsets from heapStart (see the header comment).
  uint32_t heapEnd = 0;
  uint32_t textPos = 0;
  uint32_t textLimit = 0;
  uint32_t unitsStart = 0;
  uint32_t lowFree = 0;
  uint32_t highFree = 0;
  uint8_t mergeCountdown = 0;
  uint32_t freeLists[kIndexCount] = {};

  static const uint8_t indexToUnits[kIndexCount];
  static const uint8_t unitsToIndex[128];

  // Internal steps, public for the hand-checked allocator tests.
  uint32_t takeUnitsSlow(int index);
  void splitFreeBlock(uint32_t p, int oldIndex, int newIndex);
  void mergeFreeBlocks();

 private:
  void pushFree(uint32_t p, int index) {
    write32(p, freeLists[index]);
    freeLists[index] = p;
    filledLists_ |= uint64_t(1) << index;
  }
  uint32_t popFree(int index) {
    const uint32_t p = freeLists[index];
    freeLists[index] = read32(p);
    if (freeLists[index] == 0) filledLists_ &= ~(uint64_t(1) << index);
    return p;
  }
  // The first non-empty free list above index, or kIndexCount.
  int filledListAbove(int index) const {
    const uint64_t above = filledLists_ >> (index + 1);
    return above != 0 ? index + 1 + __builtin_ctzll(above) : kIndexCount;
  }

  // Bit i set when freeLists[i] is not empty: the slow path looks for the smallest larger
  // block without walking the empty lists.
  uint64_t filledLists_ = 0;
  uint8_t* heap_ = nullptr;
  uint32_t size_ = 0;
};
