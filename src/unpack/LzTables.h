// The fixed tables of the LZ code: length slots, distance slots and short distances.
// The distance slots are generated from their extra-bit counts at compile time.
#pragma once

#include "base/Types.h"

constexpr uint32_t kLengthSlots = 28;
constexpr uint32_t kDistSlots = 60;
constexpr uint32_t kLowDistSymbols = 17;
constexpr uint32_t kMainSymbols = 299;
constexpr uint32_t kPreSymbols = 20;
constexpr uint32_t kTableLengths = kMainSymbols + kDistSlots + kLowDistSymbols + kLengthSlots;  // 404

//                                      slot:  0-7              8-11          12-15
constexpr uint8_t kLengthBase[kLengthSlots] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 12, 14, 16, 20, 24, 28,
                                               32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224};
constexpr uint8_t kLengthBits[kLengthSlots] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2,
                                               3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5};

// Codes 263 to 270: two-byte matches at a short distance (base + 1 + extra bits).
constexpr uint8_t kShortDistBase[8] = {0, 4, 8, 16, 32, 64, 128, 192};
constexpr uint8_t kShortDistBits[8] = {2, 2, 3, 4, 5, 6, 6, 6};

struct DistanceSlots {
  uint32_t base[kDistSlots];
  uint8_t bits[kDistSlots];

  // How many slots carry each count of extra bits (index = bits, 0 to 18).
  static constexpr uint8_t kSlotsPerBits[19] = {4, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 14, 0, 12};

  constexpr DistanceSlots() : base(), bits() {
    uint32_t slot = 0, sum = 0;
    for (uint32_t b = 0; b < 19; b++) {
      for (uint32_t k = 0; k < kSlotsPerBits[b]; k++, slot++) {
        base[slot] = sum;
        bits[slot] = uint8_t(b);
        sum += 1u << b;
      }
    }
  }
};

constexpr DistanceSlots kDistSlotTable{};
static_assert(kDistSlotTable.base[10] == 32 && kDistSlotTable.bits[10] == 4, "distance slot 10");
static_assert(kDistSlotTable.base[34] == 131072 && kDistSlotTable.bits[34] == 16, "distance slot 34");
static_assert(kDistSlotTable.base[48] == 1048576 && kDistSlotTable.bits[48] == 18, "distance slot 48");
static_assert(kDistSlotTable.base[59] + (1u << 18) == 0x400000, "largest distance is the window");
