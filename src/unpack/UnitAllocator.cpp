// UnitAllocator: size classes, the gap between lowFree and highFree, the slow path that
// splits larger free blocks or borrows from the text area, and the merging pass.
#include "unpack/UnitAllocator.h"

#include "platform/Platform.h"

namespace {

// A record reached through a damaged reference is read at most this far behind heapEnd:
// one unit plus a full table of 256 six-byte states.
constexpr uint32_t kReadSlack = 12 + 256 * 6;

struct SizeClasses {
  uint8_t toUnits[UnitAllocator::kIndexCount];
  uint8_t toIndex[128];
};

// Four classes each of step 1, 2 and 3 units, then steps of 4 up to 128 units.
constexpr SizeClasses buildSizeClasses() {
  SizeClasses t{};
  int units = 0;
  for (int i = 0; i < UnitAllocator::kIndexCount; i++) {
    const int step = i < 4 ? 1 : i < 8 ? 2 : i < 12 ? 3 : 4;
    units += step;
    t.toUnits[i] = uint8_t(units);
  }
  for (int n = 1, i = 0; n <= 128; n++) {
    while (t.toUnits[i] < n) i++;
    t.toIndex[n - 1] = uint8_t(i);
  }
  return t;
}

constexpr SizeClasses kClasses = buildSizeClasses();

// The merge pass views a free block as stamp, units, next, previous.
constexpr uint16_t kFreeStamp = 0xFFFF;

}  // namespace

const uint8_t UnitAllocator::indexToUnits[kIndexCount] = {
#define U(i) kClasses.toUnits[i]
    U(0),  U(1),  U(2),  U(3),  U(4),  U(5),  U(6),  U(7),  U(8),  U(9),
    U(10), U(11), U(12), U(13), U(14), U(15), U(16), U(17), U(18), U(19),
    U(20), U(21), U(22), U(23), U(24), U(25), U(26), U(27), U(28), U(29),
    U(30), U(31), U(32), U(33), U(34), U(35), U(36), U(37)
#undef U
};

const uint8_t UnitAllocator::unitsToIndex[128] = {
#define I8(n) kClasses.toIndex[n], kClasses.toIndex[n + 1], kClasses.toIndex[n + 2], \
              kClasses.toIndex[n + 3], kClasses.toIndex[n + 4], kClasses.toIndex[n + 5], \
              kClasses.toIndex[n + 6], kClasses.toIndex[n + 7]
    I8(0),  I8(8),  I8(16), I8(24), I8(32), I8(40),  I8(48),  I8(56),
    I8(64), I8(72), I8(80), I8(88), I8(96), I8(104), I8(112), I8(120)
#undef I8
};

UnitAllocator::UnitAllocator() {}

UnitAllocator::~UnitAllocator() { stopAllocator(); }

bool UnitAllocator::startAllocator(uint32_t mb) {
  const uint32_t wanted = mb << 20;
  if (wanted == size_) return true;
  stopAllocator();
  const uint32_t end = wanted / kUnitSize * kUnitSize;
  const size_t block = size_t(end) + kUnitSize + kReadSlack;
  heap_ = static_cast<uint8_t*>(plat::allocLargeBlock(block));
  // The spare unit and the slack are never handed out; zero keeps the merge pass from
  // taking the bytes behind the highest unit for a free block.
  memset(heap_ + end, 0, block - end);
  heapEnd = end;
  size_ = wanted;
  return true;
}

void UnitAllocator::stopAllocator() {
  if (heap_ == nullptr) return;
  plat::freeLargeBlock(heap_, size_t(heapEnd) + kUnitSize + kReadSlack);
  heap_ = nullptr;
  size_ = 0;
  heapEnd = textPos = textLimit = unitsStart = lowFree = highFree = 0;
}

void UnitAllocator::initAllocator() {
  memset(freeLists, 0, sizeof freeLists);
  filledLists_ = 0;
  textPos = 0;
  const uint32_t size2 = 84 * (size_ / 8 / 12);
  const uint32_t size1 = size_ - size2;
  unitsStart = lowFree = textLimit = size1;
  highFree = lowFree + size2;
  mergeCountdown = 0;
}

uint32_t UnitAllocator::takeContextUnit() {
  if (highFree != lowFree) return highFree -= kUnitSize;
  if (freeLists[0] != 0) return popFree(0);
  return takeUnitsSlow(0);
}

uint32_t UnitAllocator::takeUnits(uint32_t n) {
  const int i = unitsToIndex[n - 1];
  if (freeLists[i] != 0) return popFree(i);
  const uint32_t bytes = indexToUnits[i] * kUnitSize;
  if (highFree - lowFree >= bytes) {
    const uint32_t p = lowFree;
    lowFree += bytes;
    return p;
  }
  return takeUnitsSlow(i);
}

uint32_t UnitAllocator::takeUnitsSlow(int index) {
  if (mergeCountdown == 0) {
    mergeCountdown = 255;
    mergeFreeBlocks();
    if (freeLists[index] != 0) return popFree(index);
  }
  const int j = filledListAbove(index);
  if (j < kIndexCount) {
    const uint32_t p = popFree(j);
    splitFreeBlock(p, j, index);
    return p;
  }
  mergeCountdown--;
  const uint32_t bytes = indexToUnits[index] * kUnitSize;
  if (bytes < textLimit - textPos) {
    textLimit -= bytes;
    unitsStart -= bytes;
    return unitsStart;
  }
  return 0;
}

void UnitAllocator::splitFreeBlock(uint32_t p, int oldIndex, int newIndex) {
  uint32_t d = indexToUnits[oldIndex] - indexToUnits[newIndex];
  uint32_t q = p + indexToUnits[newIndex] * kUnitSize;
  int k = unitsToIndex[d - 1];
  if (indexToUnits[k] != d) {
    k--;
    pushFree(q, k);
    q += indexToUnits[k] * kUnitSize;
    d -= indexToUnits[k];
  }
  pushFree(q, unitsToIndex[d - 1]);
}

uint32_t UnitAllocator::growBlock(uint32_t p, uint32_t oldUnits) {
  const int i0 = unitsToIndex[oldUnits - 1];
  const int i1 = unitsToIndex[oldUnits];
  if (i0 == i1) return p;
  const uint32_t q = takeUnits(oldUnits + 1);
  if (q != 0) {
    memcpy(at(q), at(p), oldUnits * kUnitSize);
    pushFree(p, i0);
  }
  return q;
}

uint32_t UnitAllocator::trimBlock(uint32_t p, uint32_t oldUnits, uint32_t newUnits) {
  const int i0 = unitsToIndex[oldUnits - 1];
  const int i1 = unitsToIndex[newUnits - 1];
  if (i0 == i1) return p;
  if (freeLists[i1] != 0) {
    const uint32_t q = popFree(i1);
    memcpy(at(q), at(p), newUnits * kUnitSize);
    pushFree(p, i0);
    return q;
  }
  splitFreeBlock(p, i0, i1);
  return p;
}

// The ring of free blocks is doubly linked through the blocks' next (offset 4) and
// previous (offset 8) fields; reference 0 stands for the ring's head, held here.
namespace {

struct FreeRing {
  UnitAllocator& heap;
  uint32_t headNext = 0;
  uint32_t headPrev = 0;

  uint32_t next(uint32_t p) const { return p ? heap.read32(p + 4) : headNext; }
  uint32_t prev(uint32_t p) const { return p ? heap.read32(p + 8) : headPrev; }
  void setNext(uint32_t p, uint32_t v) { if (p) heap.write32(p + 4, v); else headNext = v; }
  void setPrev(uint32_t p, uint32_t v) { if (p) heap.write32(p + 8, v); else headPrev = v; }

  void insertFront(uint32_t p) {
    const uint32_t first = headNext;
    setPrev(p, 0);
    setNext(p, first);
    setPrev(first, p);
    headNext = p;
  }
  void unlink(uint32_t p) {
    const uint32_t n = next(p), b = prev(p);
    setNext(b, n);
    setPrev(n, b);
  }
};

}  // namespace

void UnitAllocator::mergeFreeBlocks() {
  if (lowFree != highFree) heap_[lowFree] = 0;
  FreeRing ring{*this};
  for (int i = 0; i < kIndexCount; i++) {
    while (freeLists[i] != 0) {
      const uint32_t p = popFree(i);
      ring.insertFront(p);
      write16(p, kFreeStamp);
      write16(p + 2, indexToUnits[i]);
    }
  }
  for (uint32_t p = ring.headNext; p != 0; p = ring.next(p)) {
    for (;;) {
      const uint32_t q = p + read16(p + 2) * kUnitSize;
      if (read16(q) != kFreeStamp || uint32_t(read16(p + 2)) + read16(q + 2) >= 0x10000) break;
      ring.unlink(q);
      write16(p + 2, uint16_t(read16(p + 2) + read16(q + 2)));
    }
  }
  while (ring.headNext != 0) {
    uint32_t p = ring.headNext;
    ring.unlink(p);
    uint32_t n = read16(p + 2);
    for (; n > 128; n -= 128, p += 128 * kUnitSize) pushFree(p, kIndexCount - 1);
    int k = unitsToIndex[n - 1];
    if (indexToUnits[k] != n) {
      k--;
      const uint32_t r = n - indexToUnits[k];
      pushFree(p + (n - r) * kUnitSize, int(r) - 1);
    }
    pushFree(p, k);
  }
}
