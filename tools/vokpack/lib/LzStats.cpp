#include "LzStats.h"

#include <cmath>

namespace vokpack {

const DistSlots kSlots;

void Stats::add(const Code& c) {
  main[c.sym]++;
  if (c.sym >= 271) {
    dist[c.distSlot]++;
    if (kSlots.bits[c.distSlot] > 0 && c.distSlot >= 10) {
      if (c.lowMode == kLowExplicit) low[c.low]++;
      if (c.lowMode == kLowStartRepeat) low[16]++;
    }
  } else if (c.sym >= 259 && c.sym <= 262) {
    rep[c.slot]++;
  }
}

void Stats::halve() {
  for (auto* v : {&main, &dist, &low, &rep})
    for (uint32_t& x : *v) x /= 2;
}

void Stats::merge(const Stats& o) {
  for (unsigned i = 0; i < kMainSymbols; i++) main[i] += o.main[i];
  for (unsigned i = 0; i < kDistSymbols; i++) dist[i] += o.dist[i];
  for (unsigned i = 0; i < kLowSymbols; i++) low[i] += o.low[i];
  for (unsigned i = 0; i < kRepSymbols; i++) rep[i] += o.rep[i];
}

static double entropyBits(const std::vector<uint32_t>& f) {
  double total = 0;
  for (uint32_t v : f) total += v;
  double bits = 0;
  for (uint32_t v : f)
    if (v) bits += v * std::log2(total / v);
  return bits;
}

double entropyBits(const Stats& s) { return entropyBits(s.main) + entropyBits(s.dist) + entropyBits(s.low) + entropyBits(s.rep); }

Code codeFor(LzMatchState& match, uint32_t length, uint32_t distance) {
  Code c;
  unsigned index = 0;
  const MatchCode kind = matchCodeOf(match, length, distance, index);
  if (kind == MatchCode::kPrevious) {
    c.sym = 258;
  } else if (kind == MatchCode::kRepeat) {
    c.sym = uint16_t(259 + index);
    c.slot = uint8_t(lengthSlot(length - 2));
    c.lenExtra = uint16_t(length - 2 - kLenBase[c.slot]);
  } else if (kind == MatchCode::kShort) {
    const unsigned i = shortSlot(distance);
    c.sym = uint16_t(263 + i);
    c.distExtra = distance - 1 - kShortBase[i];
  } else {
    const uint32_t coded = length - bonusOf(distance);
    c.slot = uint8_t(lengthSlot(coded - 3));
    c.sym = uint16_t(271 + c.slot);
    c.lenExtra = uint16_t(coded - 3 - kLenBase[c.slot]);
    const uint32_t v = distance - 1;
    c.distSlot = uint8_t(kSlots.slotOf(v));
    const uint32_t extra = v - kSlots.base[c.distSlot];
    if (c.distSlot >= 10) {
      c.distExtra = extra >> 4;
      c.low = uint8_t(extra & 15);
    } else {
      c.distExtra = extra;
    }
  }
  advanceState(match, kind, index, length, distance);
  return c;
}

}  // namespace vokpack
