// PpmModel: the context-modelling byte predictor behind PPM blocks (order-n contexts with
// single-state contexts, secondary escape estimation and information inheritance). It is
// shared by the decoder in the module and the encoder of the archive writer: codeSymbol
// walks the model once per byte and asks a Coder which branch to take, so both sides run
// the very same updates. Every constant, comparison and tie-break below shapes the output.
//
// Records live in the UnitAllocator's heap as 32-bit offsets:
//
//   PpmState (6 bytes)      +0 symbol   +1 freq   +2 successor (context or text position)
//   PpmContext (12 bytes)   +0 statCount (16)
//                           +2 freqSum (16) | +2 oneState (6 bytes) when statCount = 1
//                           +4 stats (32)   |
//                           +8 suffix (32)
//
// The overlay is read as laid out: a single-state context's freqSum is the symbol and
// freq of its oneState, and the model's arithmetic depends on that.
//
// Untrusted input only chooses branches, but it can leave the model mid-byte (a failed
// byte, then a continuation block). Every reference taken from the heap is checked before
// it is followed, searches stay inside their table, and a path the format would take
// through an invalid record fails the byte instead (codeSymbol returns -1).
#pragma once

#include <string.h>

#include "base/Types.h"
#include "unpack/UnitAllocator.h"

struct SeeContext {
  uint16_t sum;
  uint8_t shift;
  uint8_t count;

  // Mean escape estimate; the sum keeps the remainder.
  uint32_t takeMean() {
    const uint32_t r = uint32_t(sum >> shift);
    sum = uint16_t(sum - r);
    return r != 0 ? r : 1;
  }
  void update() {
    if (shift < 7 && --count == 0) {
      sum = uint16_t(sum * 2);
      count = uint8_t(3 << shift++);
    }
  }
};

class PpmModel {
 public:
  static constexpr int kMaxOrder = 64;
  static constexpr uint32_t kMaxFreq = 124;
  static constexpr uint32_t kSingleTotalBits = 14;

  PpmModel();

  void startModel(int order);
  void restartModel();
  // After stopAllocator: no reference is valid any more.
  void forget() { curContext = topContext = lastState = 0; }

  // Codes one byte: the decoder's Coder picks states by count, the encoder's by symbol.
  // Returns the byte or -1 when the model cannot go on.
  template <class Coder>
  int codeSymbol(Coder& coder);

  UnitAllocator heap;

  SeeContext seeTable[25][16];
  SeeContext fullContextSee;
  uint32_t curContext = 0;
  uint32_t topContext = 0;
  uint32_t lastState = 0;
  int32_t maskedCount = 0;
  int32_t initEscape = 0;
  int32_t orderDrop = 0;
  int32_t orderLimit = 0;
  int32_t runCount = 0;
  int32_t runReset = 0;
  uint8_t symbolMask[256];
  uint8_t escapeStamp = 0;
  int lastHit = 0;
  int highBits = 0;
  uint16_t singleProb[128][64];
  uint8_t statsToSeeIndex[256];
  uint8_t statsToSingleIndex[256];
  uint8_t highBitFlag[256];

 private:
  // Field access by the layout above.
  uint8_t symbolOf(uint32_t s) const { return *heap.at(s); }
  uint8_t freqOf(uint32_t s) const { return heap.at(s)[1]; }
  void setFreq(uint32_t s, uint32_t f) { heap.at(s)[1] = uint8_t(f); }
  uint32_t successorOf(uint32_t s) const { return heap.read32(s + 2); }
  void setSuccessor(uint32_t s, uint32_t r) { heap.write32(s + 2, r); }
  uint32_t statCountOf(uint32_t c) const { return heap.read16(c); }
  void setStatCount(uint32_t c, uint32_t n) { heap.write16(c, uint16_t(n)); }
  uint32_t freqSumOf(uint32_t c) const { return heap.read16(c + 2); }
  void setFreqSum(uint32_t c, uint32_t f) { heap.write16(c + 2, uint16_t(f)); }
  uint32_t statsOf(uint32_t c) const { return heap.read32(c + 4); }
  void setStats(uint32_t c, uint32_t r) { heap.write32(c + 4, r); }
  uint32_t suffixOf(uint32_t c) const { return heap.read32(c + 8); }
  static uint32_t oneStateOf(uint32_t c) { return c + 2; }
  void swapStates(uint32_t a, uint32_t b) {
    uint8_t t[6];
    memcpy(t, heap.at(a), 6);
    memcpy(heap.at(a), heap.at(b), 6);
    memcpy(heap.at(b), t, 6);
  }
  void clearMask() { memset(symbolMask, 0, sizeof symbolMask); }
  // Only a hint: any offset inside the block will do (a text position too).
  void prefetchRecord(uint32_t r) const {
    if (r <= heap.heapEnd) __builtin_prefetch(heap.at(r));
  }
  // The state of symbol in a multi-state context, or 0 when the table lacks it.
  uint32_t findState(uint32_t c, uint8_t symbol) const;

  template <class Coder> bool codeSingle(Coder& coder, uint32_t c);
  template <class Coder> bool codeFirst(Coder& coder, uint32_t c);
  template <class Coder> bool codeMasked(Coder& coder, uint32_t c);

  void hitLater(uint32_t c, uint32_t p);
  void rescaleContext(uint32_t c);
  void updateContexts();
  uint32_t buildSuccessors(bool skip, uint32_t p1);
  void restartAfterExhaustion();

  // Set when an update met a record it cannot trust; the byte and the model fail.
  bool broken_ = false;
};

// ---------------------------------------------------------------------------------------
// The coding walk. A Coder provides:
//   bool openTotal(uint32_t total)        the decoder takes its count (false: out of range)
//   bool openShift(int bits)              the same for a power-of-two total
//   bool picks(uint8_t symbol, uint32_t cumulativeHigh)
//   void setSubRange(uint32_t low, uint32_t high)
//   void consume(), void normalize()

template <class Coder>
int PpmModel::codeSymbol(Coder& coder) {
  if (!heap.exists() || broken_ || !heap.isRecord(curContext)) return -1;
  const uint32_t n = statCountOf(curContext);
  // The suffix is where an escape goes and what the update after the byte reads first.
  prefetchRecord(suffixOf(curContext));
  if (n != 1) {
    if (n > 256 || !heap.isRecord(statsOf(curContext)) || !codeFirst(coder, curContext)) return -1;
  } else if (!codeSingle(coder, curContext)) {
    return -1;
  }
  // The context the byte leads to is read first thing in the next call; for a byte coded
  // in the first context its reference is known now, so its line is fetched meanwhile.
  if (lastState != 0) prefetchRecord(successorOf(lastState));
  coder.consume();
  while (lastState == 0) {
    coder.normalize();
    do {
      orderDrop++;
      curContext = suffixOf(curContext);
      if (!heap.isRecord(curContext)) return -1;
    } while (int32_t(statCountOf(curContext)) == maskedCount);
    if (!codeMasked(coder, curContext)) return -1;
    coder.consume();
  }
  const int symbol = symbolOf(lastState);
  if (orderDrop == 0 && successorOf(lastState) > heap.textPos) {
    curContext = topContext = successorOf(lastState);
  } else {
    updateContexts();
    if (broken_) return -1;
    if (escapeStamp == 0) {
      escapeStamp = 1;
      clearMask();
    }
  }
  coder.normalize();
  return symbol;
}

template <class Coder>
bool PpmModel::codeSingle(Coder& coder, uint32_t c) {
  const uint32_t rs = oneStateOf(c);
  const uint32_t suffix = suffixOf(c);
  // A failed byte leaves no previous state; a single-state context always has a suffix.
  if (lastState == 0 || !heap.isRecord(suffix)) return false;
  const uint32_t suffixStats = statCountOf(suffix);
  const uint32_t freq = freqOf(rs);
  if (suffixStats - 1 > 255 || freq - 1 > 127) return false;
  highBits = highBitFlag[symbolOf(lastState)];
  uint16_t& b = singleProb[freq - 1][statsToSingleIndex[suffixStats - 1] + lastHit + highBits +
                                     2 * highBitFlag[symbolOf(rs)] + (runCount < 0 ? 32 : 0)];
  if (!coder.openShift(kSingleTotalBits)) return false;
  const uint32_t bound = b;
  if (coder.picks(symbolOf(rs), bound)) {
    lastState = rs;
    if (freq < 128) setFreq(rs, freq + 1);
    coder.setSubRange(0, bound);
    b = uint16_t(bound + 128 - ((bound + 32) >> 7));
    lastHit = 1;
    runCount++;
  } else {
    coder.setSubRange(bound, 1u << kSingleTotalBits);
    b = uint16_t(bound - ((bound + 32) >> 7));
    static const uint8_t escapeExpand[16] = {25, 14, 9, 7, 5, 5, 4, 4, 4, 3, 3, 3, 2, 2, 2, 2};
    initEscape = escapeExpand[(b >> 10) & 15];
    maskedCount = 1;
    symbolMask[symbolOf(rs)] = escapeStamp;
    lastHit = 0;
    lastState = 0;
  }
  return true;
}

template <class Coder>
bool PpmModel::codeFirst(Coder& coder, uint32_t c) {
  const uint32_t n = statCountOf(c);
  const uint32_t total = freqSumOf(c);
  if (!coder.openTotal(total)) return false;
  uint32_t p = statsOf(c);
  uint32_t high = freqOf(p);
  if (coder.picks(symbolOf(p), high)) {
    coder.setSubRange(0, high);
    lastHit = 2 * high > total ? 1 : 0;
    runCount += lastHit;
    lastState = p;
    setFreq(p, high + 4);
    setFreqSum(c, total + 4);
    if (high + 4 > kMaxFreq) rescaleContext(c);
    return true;
  }
  if (lastState == 0) return false;
  lastHit = 0;
  for (uint32_t i = 1; i < n; i++) {
    p += 6;
    high += freqOf(p);
    if (coder.picks(symbolOf(p), high)) {
      coder.setSubRange(high - freqOf(p), high);
      hitLater(c, p);
      return true;
    }
  }
  highBits = highBitFlag[symbolOf(lastState)];
  coder.setSubRange(high, total);
  for (uint32_t i = 0, s = statsOf(c); i < n; i++, s += 6) symbolMask[symbolOf(s)] = escapeStamp;
  maskedCount = int32_t(n);
  lastState = 0;
  return true;
}

template <class Coder>
bool PpmModel::codeMasked(Coder& coder, uint32_t c) {
  const int32_t n = int32_t(statCountOf(c));
  const int32_t d = n - maskedCount;
  if (d <= 0 || n > 256) return false;
  SeeContext* e = &fullContextSee;
  uint32_t escape = 1;
  if (n != 256) {
    const uint32_t suffix = suffixOf(c);
    if (!heap.isRecord(suffix)) return false;
    const int column = (d < int32_t(statCountOf(suffix)) - n ? 1 : 0) +
                       (int32_t(freqSumOf(c)) < 11 * n ? 2 : 0) + (maskedCount > d ? 4 : 0) +
                       highBits;
    e = &seeTable[statsToSeeIndex[d - 1]][column];
    escape = e->takeMean();
  }
  uint32_t found[256];
  int32_t count = 0;
  uint32_t high = 0;
  // Without a branch per state: whether a state is masked follows the text, not a pattern
  // the processor could predict. A masked state is written and then overwritten.
  const uint32_t first = statsOf(c);
  const uint8_t* state = heap.at(first);
  const uint8_t* const end = state + 6 * uint32_t(n);
  const uint8_t stamp = escapeStamp;
  for (uint32_t s = first; state != end && count < d; state += 6, s += 6) {
    const uint32_t open = symbolMask[state[0]] != stamp ? 1 : 0;
    found[count] = s;
    count += int32_t(open);
    high += state[1] & (0u - open);
  }
  // Stale masks after a failed byte can leave fewer unmasked states than the count says.
  if (count < d) return false;
  const uint32_t total = escape + high;
  if (!coder.openTotal(total)) return false;
  uint32_t sum = 0;
  for (int32_t i = 0; i < count; i++) {
    const uint32_t p = found[i];
    sum += freqOf(p);
    if (!coder.picks(symbolOf(p), sum)) continue;
    coder.setSubRange(sum - freqOf(p), sum);
    e->update();
    lastState = p;
    setFreq(p, freqOf(p) + 4);
    setFreqSum(c, freqSumOf(c) + 4);
    if (freqOf(p) > kMaxFreq) rescaleContext(c);
    escapeStamp++;
    runCount = runReset;
    return true;
  }
  coder.setSubRange(high, total);
  for (int32_t i = 0; i < count; i++) symbolMask[symbolOf(found[i])] = escapeStamp;
  e->sum = uint16_t(e->sum + total);
  maskedCount = n;
  return true;
}
