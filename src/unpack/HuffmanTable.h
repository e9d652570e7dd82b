// HuffmanTable: a canonical code built from code lengths, and symbol decoding.
//
// The canonical decode (limits, first indexes, symbols in code order) is the definition:
// over-full and incomplete length sets are not rejected, they decode as the formulas give,
// and an index past the symbols falls back to symbol 0. A quick table answers codes of up
// to quickBits bits in one look-up (kQuickBits at most: small alphabets use fewer, which
// makes their tables cheaper to fill); it is filled from the canonical decode itself (see
// HuffmanTable.cpp), so both ways give the same result for every input.
#pragma once

#include "base/Types.h"

class BitReader;

constexpr int kQuickBits = 12;
constexpr uint32_t kMaxSymbols = 299;

// Quick entry (16 bits):
//
//   15      12 11    9 8                0
//  +----------+-------+------------------+
//  |  length  |   0   |      symbol      |
//  +----------+-------+------------------+
//
// length 0: the code is longer than quickBits; take the canonical path. Such entries have
// bit 8 set (0x100), so an entry without bit 8 always stands for a literal (symbol < 256).
struct HuffmanTable {
  uint32_t symbolCount = 0;
  uint32_t limit[16] = {};       // first left-justified 16-bit value too large for length n
  uint32_t firstIndex[16] = {};  // index in symbols of the first code of length n
  uint16_t symbols[kMaxSymbols] = {};
  uint32_t quickBits = kQuickBits;
  uint16_t quick[1 << kQuickBits] = {};  // the first 2^quickBits entries are in use

  // The canonical decode of a 16-bit look-ahead whose bit 0 is clear. Sets *length.
  uint32_t canonicalSymbol(uint32_t v, uint32_t* length) const;
  // The same, for values already known to need more than quickBits bits. Inline: the
  // decoder's hot loop takes this path for every long code.
  inline __attribute__((always_inline)) uint32_t longSymbol(uint32_t v, uint32_t* length) const {
    uint32_t n = quickBits + 1;
    while (n < 15 && v >= limit[n]) n++;
    *length = n;
    return symbolAt(v, n);
  }
  // The symbol of the length-n code at v; an index past the symbols gives symbol 0.
  inline __attribute__((always_inline)) uint32_t symbolAt(uint32_t v, uint32_t n) const {
    uint32_t index = firstIndex[n] + ((v - limit[n - 1]) >> (16 - n));
    if (index >= symbolCount) index = 0;
    return symbols[index];
  }
};

// Builds the code from the low four bits of count lengths (count <= kMaxSymbols), with a
// quick table of quickBits bits (1 to kQuickBits).
void buildTable(HuffmanTable& table, const uint8_t* lengths, uint32_t count, uint32_t quickBits = kQuickBits);

// Decodes one symbol from the reader and consumes its code.
uint32_t decodeSymbol(const HuffmanTable& table, BitReader& reader);
