// FilterPlanner: decides which filter a file gets, applies the forward transform block by
// block, and makes the filter definitions the LZ encoder writes in front of each block
// (main symbol 257). The definitions carry either forged bytecode that the module runs as
// its native filter, or, for x86 and delta, the writer's own program for the machine.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "Bytes.h"
#include "StandardBytecode.h"

namespace vokpack {

struct FilterOptions {
  enum class Kind { None, Auto, X86, X86Jumps, Ia64, Delta, Rgb, Audio, Capitals };
  Kind kind = Kind::None;
  uint32_t channels = 4;   // delta and audio
  uint32_t width = 0;      // RGB: bytes per row (a multiple of 3)
  uint32_t greenPos = 0;   // RGB: position of the first red byte whose green follows it
  bool interpreted = false;  // our own machine program (x86 and delta) instead of native
};

// Parses "x86", "x86e8", "ia64", "delta:N", "rgb:WIDTH[:POS]", "audio:N", "capitals",
// "auto", "none" (and ":vm" behind x86 or delta for the interpreted form).
bool parseFilterOption(const std::string& text, FilterOptions& options);

struct FilterDefinition {
  size_t position = 0;  // in the transformed data: written before this byte
  Bytes bytes;          // header byte, length form and body, each written as 8 bits
};

struct FilteredData {
  Bytes data;                                  // what the LZ encoder compresses
  std::vector<FilterDefinition> definitions;   // in position order
};

// The transformed data and its definitions (no definitions: the data unchanged). The first
// definition restarts the decoder's filter table, so each file stands on its own in a
// solid set.
FilteredData planFilters(const uint8_t* data, size_t size, const FilterOptions& options);

// A definition of filter number 0 over the next `length` bytes; `code` non-empty makes it
// a new definition (filter table restarted), registers r0.. r6 set where given.
Bytes filterDefinitionBytes(const Bytes& code, uint32_t length, const std::vector<std::pair<int, uint32_t>>& registers);

}  // namespace vokpack
