// HuffmanTable: building canonical codes from lengths and decoding their symbols.
#include "unpack/HuffmanTable.h"

#include "unpack/BitReader.h"

uint32_t HuffmanTable::canonicalSymbol(uint32_t v, uint32_t* length) const {
  uint32_t n = 1;
  while (n < 15 && v >= limit[n]) n++;
  *length = n;
  return symbolAt(v, n);
}

void buildTable(HuffmanTable& t, const uint8_t* lengths, uint32_t count, uint32_t quickBits) {
  uint32_t lenCount[16] = {};
  for (uint32_t i = 0; i < count; i++) lenCount[lengths[i] & 0x0F]++;
  lenCount[0] = 0;
  for (uint32_t i = 0; i < count; i++) t.symbols[i] = 0;

  t.limit[0] = 0;
  t.firstIndex[0] = 0;
  uint32_t running = 0;
  for (uint32_t n = 1; n < 16; n++) {
    running = 2 * (running + lenCount[n]);
    const uint32_t value = running << (15 - n);
    t.limit[n] = value > 0xFFFF ? 0xFFFF : value;
    t.firstIndex[n] = t.firstIndex[n - 1] + lenCount[n - 1];
  }
  uint32_t next[16];
  for (uint32_t n = 0; n < 16; n++) next[n] = t.firstIndex[n];
  for (uint32_t s = 0; s < count; s++) {
    const uint32_t length = lengths[s] & 0x0F;
    if (length != 0) t.symbols[next[length]++] = uint16_t(s);
  }
  t.symbolCount = count;

  // Every limit of a length n <= quickBits is a multiple of 2^(16 - n) or the cap 0xFFFF,
  // which no look-ahead (bit 0 clear) reaches; so the prefixes from limit[n - 1] up to
  // limit[n] (all the rest at the cap) decode with length n, each run of 2^(quickBits - n)
  // of them to the next index of that length. Filling these runs gives every prefix the
  // canonical decode of its lowest value, without a search per prefix.
  t.quickBits = quickBits;
  const uint32_t shift = 16 - quickBits;
  const uint32_t entries = 1u << quickBits;
  uint32_t prefix = 0;
  for (uint32_t n = 1; n <= quickBits; n++) {
    const uint32_t end = t.limit[n] >= 0xFFFF ? entries : t.limit[n] >> shift;
    const uint32_t run = 1u << (quickBits - n);
    for (uint32_t index = t.firstIndex[n]; prefix < end; index++) {
      const uint16_t entry = uint16_t(n << 12 | t.symbols[index < count ? index : 0]);
      for (uint32_t k = 0; k < run; k++) t.quick[prefix + k] = entry;
      prefix += run;
    }
  }
  for (; prefix < entries; prefix++) t.quick[prefix] = 0x100;
}

uint32_t decodeSymbol(const HuffmanTable& t, BitReader& reader) {
  const uint32_t v = reader.peek16() & 0xFFFE;
  const uint32_t entry = t.quick[v >> (16 - t.quickBits)];
  uint32_t length = entry >> 12;
  const uint32_t symbol = length != 0 ? entry & 0x1FF : t.longSymbol(v, &length);
  reader.skipBits(length);
  return symbol;
}
