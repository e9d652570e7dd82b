// Code lengths for a canonical Huffman code limited to a maximum length, and the codes
// the module's decoder assigns to them (by length, then by symbol).
#pragma once

#include <stdint.h>

#include <vector>

namespace vokpack {

// Lengths (0 for unused symbols) for the frequencies, none longer than maxLength. A
// single used symbol gets length 1.
std::vector<uint8_t> limitedCodeLengths(const std::vector<uint32_t>& freq, unsigned maxLength);

// Canonical codes of the lengths (the value to write with put(code, length)).
std::vector<uint32_t> canonicalCodes(const std::vector<uint8_t>& lengths);

}  // namespace vokpack
