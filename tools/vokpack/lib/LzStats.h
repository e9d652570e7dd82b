// The LZ writer's codes and their counts: a Code is one item as the decoder reads it
// (main symbol, slots and extra bits), Stats counts codes per table to size a table
// block, and codeFor maps a match to the code the decoder's state allows.
#pragma once

#include <stdint.h>

#include <vector>

#include "LzCodes.h"

namespace vokpack {

enum LowMode : uint8_t { kLowExplicit, kLowStartRepeat, kLowImplied };

struct Code {
  uint16_t sym = 0;
  uint8_t slot = 0;      // length slot (new and repeat matches)
  uint8_t distSlot = 0;  // new matches
  uint8_t low = 0;       // low four distance bits (distance slot >= 10)
  uint8_t lowMode = kLowExplicit;
  uint16_t lenExtra = 0;
  uint32_t distExtra = 0;  // new: extra bits above the low four (slot >= 10) or all; short: extra
};

struct Stats {
  std::vector<uint32_t> main = std::vector<uint32_t>(kMainSymbols), dist = std::vector<uint32_t>(kDistSymbols),
                        low = std::vector<uint32_t>(kLowSymbols), rep = std::vector<uint32_t>(kRepSymbols);
  void add(const Code& c);
  void halve();
  void merge(const Stats& o);
};

// The bits an ideal code for the counts would take (what a table block can approach).
double entropyBits(const Stats& s);

// The code of a match the state allows (the caller checked that it has one); the state
// moves on past it.
Code codeFor(LzMatchState& match, uint32_t length, uint32_t distance);

}  // namespace vokpack
