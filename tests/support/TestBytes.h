// Test data the tests of several layers share: bytes drawn from a seed (the same on every
// run and system) and bytes spelled in hexadecimal, as published test vectors are.
#pragma once

#include <stdint.h>

#include <random>
#include <string>
#include <vector>

// size bytes: the low byte of each draw of a Mersenne Twister seeded with seed.
inline std::vector<uint8_t> randomBytes(size_t size, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<uint8_t> bytes(size);
  for (uint8_t& b : bytes) b = uint8_t(random());
  return bytes;
}

// "2b7e15..." as the bytes it spells; an odd last digit is ignored.
inline std::vector<uint8_t> hexBytes(const std::string& text) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i + 1 < text.size(); i += 2) out.push_back(uint8_t(std::stoul(text.substr(i, 2), nullptr, 16)));
  return out;
}
