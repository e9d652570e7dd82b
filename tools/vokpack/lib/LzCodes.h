// The code space of LZ blocks as the encoder sees it: table sizes, the length and distance
// slots with their extra bits, the distance bonus of long matches, and which code the
// decoder's state makes a match take (the previous match, a recent distance, a short
// distance or a new match).
#pragma once

#include <stdint.h>

#include <algorithm>

namespace vokpack {

constexpr uint32_t kLzWindow = 0x400000;
constexpr uint32_t kLzMaxDistance = kLzWindow - 0x100;
constexpr unsigned kMainSymbols = 299, kDistSymbols = 60, kLowSymbols = 17, kRepSymbols = 28;
constexpr uint32_t kMaxRepeatLength = 257;

// Length slots: base and extra bits (28 slots; base + 3 for new matches, + 2 for repeats).
constexpr uint8_t kLenBase[28] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 12, 14, 16, 20, 24, 28,
                                  32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224};
constexpr uint8_t kLenBits[28] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5};
// Short distances of codes 263 to 270 (distance - 1 = base + extra).
constexpr uint8_t kShortBase[8] = {0, 4, 8, 16, 32, 64, 128, 192};
constexpr uint8_t kShortBits[8] = {2, 2, 3, 4, 5, 6, 6, 6};

struct DistSlots {
  uint32_t base[60];
  uint8_t bits[60];
  DistSlots() {
    // Slots per extra-bit count: 4 with 0 bits, 2 each for 1..15, 14 with 16, 12 with 18.
    const uint8_t perBits[19] = {4, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 14, 0, 12};
    uint32_t slot = 0, sum = 0;
    for (unsigned b = 0; b < 19; b++)
      for (unsigned k = 0; k < perBits[b]; k++, slot++) {
        base[slot] = sum;
        bits[slot] = uint8_t(b);
        sum += 1u << b;
      }
  }
  // value = distance - 1 (below 4 MB). Two slots per extra-bit count up to 15 bits: the
  // top bit and the one below it choose the slot; past them the slots are evenly spaced.
  static unsigned slotOf(uint32_t value) {
    if (value < 4) return value;
    if (value < 0x20000) {
      const unsigned top = 31u - unsigned(__builtin_clz(value));
      return 2 * top + ((value >> (top - 1)) & 1);
    }
    if (value < 0x100000) return 34 + ((value - 0x20000) >> 16);
    return 48 + ((value - 0x100000) >> 18);
  }
};
extern const DistSlots kSlots;

inline unsigned lengthSlot(uint32_t value) {  // value = length - 3 (new) or - 2 (repeat), 0..255
  return unsigned(std::upper_bound(kLenBase, kLenBase + 28, value) - kLenBase) - 1;
}

inline unsigned shortSlot(uint32_t distance) {  // distance 1..256
  return unsigned(std::upper_bound(kShortBase, kShortBase + 8, distance - 1) - kShortBase) - 1;
}

// New matches at these distances are coded one or two bytes shorter than they are.
inline uint32_t bonusOf(uint32_t distance) { return (distance >= 0x2000) + (distance >= 0x40000); }

// The decoder's match state: the four recent distances and the previous match.
struct LzMatchState {
  uint32_t recent[4] = {};
  uint32_t prevLen = 0, prevDist = 0;
};

enum class MatchCode : uint8_t { kNone, kPrevious, kRepeat, kShort, kNew };

// The code a match takes in this state (index: the recent distance), kNone when it has none.
inline MatchCode matchCodeOf(const LzMatchState& s, uint32_t length, uint32_t distance, unsigned& index) {
  if (length == s.prevLen && distance == s.prevDist) return MatchCode::kPrevious;
  if (length <= kMaxRepeatLength)
    for (unsigned i = 0; i < 4; i++)
      if (s.recent[i] == distance) {
        index = i;
        return MatchCode::kRepeat;
      }
  if (length == 2) return distance <= 256 ? MatchCode::kShort : MatchCode::kNone;
  const uint32_t bonus = bonusOf(distance);
  if (length < 3 + bonus || length > 258 + bonus || distance > kLzMaxDistance) return MatchCode::kNone;
  return MatchCode::kNew;
}

// The state after a match coded as `code`.
inline void advanceState(LzMatchState& s, MatchCode code, unsigned index, uint32_t length, uint32_t distance) {
  if (code == MatchCode::kPrevious) return;
  const unsigned from = code == MatchCode::kRepeat ? index : 3;
  for (unsigned k = from; k > 0; k--) s.recent[k] = s.recent[k - 1];
  s.recent[0] = distance;
  s.prevLen = length;
  s.prevDist = distance;
}

}  // namespace vokpack
