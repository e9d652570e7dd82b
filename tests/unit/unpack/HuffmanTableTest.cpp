// HuffmanTable: the quick table must decode every look-ahead exactly as the canonical
// rule does, for sound codes and for the over-full, incomplete and degenerate length sets
// a damaged or hostile archive can carry.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "unpack/HuffmanTable.h"

namespace {

// Every 16-bit look-ahead (bit 0 clear, as the decoder reads them) through the quick entry
// or, where it says the code is longer, through the long path.
void expectTableAgrees(const HuffmanTable& t, const char* what) {
  for (uint32_t v = 0; v < 0x10000; v += 2) {
    uint32_t wantLength;
    const uint32_t want = t.canonicalSymbol(v, &wantLength);
    const uint32_t entry = t.quick[v >> (16 - t.quickBits)];
    uint32_t length = entry >> 12;
    uint32_t symbol;
    if (length != 0) {
      symbol = entry & 0x1FF;
      ASSERT_EQ(entry & 0x0E00, 0u) << what;
    } else {
      ASSERT_EQ(entry, 0x100u) << what << ": long-code entries carry bit 8";
      symbol = t.longSymbol(v, &length);
    }
    ASSERT_EQ(length, wantLength) << what << " at " << v << ", quick bits " << t.quickBits;
    ASSERT_EQ(symbol, want) << what << " at " << v << ", quick bits " << t.quickBits;
  }
}

// The same lengths with quick tables of every size the decoder uses, and the smallest.
void expectQuickEqualsCanonical(const std::vector<uint8_t>& lengths, const char* what) {
  for (uint32_t quickBits : {uint32_t(kQuickBits), 10u, 9u, 1u}) {
    HuffmanTable t;
    buildTable(t, lengths.data(), uint32_t(lengths.size()), quickBits);
    expectTableAgrees(t, what);
  }
}

std::vector<uint8_t> randomLengths(std::mt19937& random, uint32_t count, uint32_t maxLength, uint32_t zeroShare) {
  std::vector<uint8_t> lengths(count);
  for (auto& n : lengths) n = random() % 100 < zeroShare ? 0 : uint8_t(1 + random() % maxLength);
  return lengths;
}

TEST(HuffmanTable, QuickTableAgreesWithTheCanonicalDecode) {
  struct Case {
    const char* what;
    std::vector<uint8_t> lengths;
  };
  const std::vector<Case> cases = {
      {"all zero", std::vector<uint8_t>(299, 0)},
      {"one code of length 1", {0, 1, 0, 0}},
      {"complete, two of length 1", {1, 1}},
      {"over-full, three of length 1", {1, 1, 1}},
      {"incomplete, lengths 2 and 15 only", {2, 0, 15, 0, 0}},
      {"complete, lengths 1..15 then 15", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 15}},
      {"all 15 (over-full)", std::vector<uint8_t>(299, 15)},
      {"all 8, 256 of them (complete)", std::vector<uint8_t>(256, 8)},
      {"all 9, 299 of them (incomplete)", std::vector<uint8_t>(299, 9)},
      {"upper bits ignored", {0x12, 0x22, 0xF3, 0x03}},
  };
  for (const Case& c : cases) expectQuickEqualsCanonical(c.lengths, c.what);

  std::mt19937 random(99);
  for (int round = 0; round < 300; round++) {
    const uint32_t count = 2 + random() % 298;
    const uint32_t maxLength = 1 + random() % 15;
    expectQuickEqualsCanonical(randomLengths(random, count, maxLength, random() % 90), "random lengths");
  }
}

}  // namespace
