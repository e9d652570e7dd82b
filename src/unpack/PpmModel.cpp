// PpmModel: model start and restart, the updates after a coded byte (frequencies,
// rescaling, new states in the contexts the byte escaped from, successor contexts).
#include "unpack/PpmModel.h"

namespace {

const uint16_t kSingleEscInit[8] = {0x3CDD, 0x1F3F, 0x59BF, 0x48F3, 0x64A1, 0x5ABC, 0x6632, 0x6051};

}  // namespace

PpmModel::PpmModel() {
  clearMask();
  memset(seeTable, 0, sizeof seeTable);
  memset(&fullContextSee, 0, sizeof fullContextSee);
  memset(singleProb, 0, sizeof singleProb);
  memset(statsToSeeIndex, 0, sizeof statsToSeeIndex);
  memset(statsToSingleIndex, 0, sizeof statsToSingleIndex);
  memset(highBitFlag, 0, sizeof highBitFlag);
}

void PpmModel::startModel(int order) {
  escapeStamp = 1;
  orderLimit = order;
  broken_ = false;
  restartModel();
  statsToSingleIndex[0] = 0;
  statsToSingleIndex[1] = 2;
  for (int i = 2; i < 256; i++) statsToSingleIndex[i] = i < 11 ? 4 : 6;
  // 0, 1, 2, then each value v from 3 on repeated v - 2 times.
  int value = 0, left = 1;
  for (int i = 0; i < 256; i++) {
    statsToSeeIndex[i] = uint8_t(value);
    if (i < 2) {
      value++;
    } else if (--left == 0) {
      value++;
      left = value - 2;
    }
  }
  for (int i = 0; i < 256; i++) highBitFlag[i] = i < 0x40 ? 0 : 8;
  fullContextSee.shift = 7;
}

void PpmModel::restartModel() {
  clearMask();
  heap.initAllocator();
  runReset = -(orderLimit < 12 ? orderLimit : 12) - 1;
  curContext = topContext = heap.takeContextUnit();
  heap.write32(curContext + 8, 0);
  orderDrop = orderLimit;
  setStatCount(curContext, 256);
  setFreqSum(curContext, 257);
  const uint32_t stats = heap.takeUnits(128);
  setStats(curContext, stats);
  lastState = stats;
  for (uint32_t i = 0; i < 256; i++) {
    uint8_t* s = heap.at(stats + 6 * i);
    s[0] = uint8_t(i);
    s[1] = 1;
    memset(s + 2, 0, 4);
  }
  runCount = runReset;
  lastHit = 0;
  for (int i = 0; i < 128; i++)
    for (int k = 0; k < 8; k++)
      for (int j = 0; j < 8; j++) singleProb[i][k + 8 * j] = uint16_t(0x4000 - kSingleEscInit[k] / (i + 2));
  for (int i = 0; i < 25; i++)
    for (int k = 0; k < 16; k++) seeTable[i][k] = SeeContext{uint16_t((5 * i + 10) * 8), 3, 4};
}

uint32_t PpmModel::findState(uint32_t c, uint8_t symbol) const {
  const uint32_t n = statCountOf(c);
  if (n > 256 || !heap.isRecord(statsOf(c))) return 0;
  for (uint32_t i = 0, s = statsOf(c); i < n; i++, s += 6)
    if (symbolOf(s) == symbol) return s;
  return 0;
}

// A later state of the first context was hit: it gains 4 and moves up one place when it
// now outweighs its predecessor.
void PpmModel::hitLater(uint32_t c, uint32_t p) {
  lastState = p;
  setFreq(p, freqOf(p) + 4);
  setFreqSum(c, freqSumOf(c) + 4);
  if (freqOf(p) > freqOf(p - 6)) {
    swapStates(p, p - 6);
    lastState = p -= 6;
    if (freqOf(p) > kMaxFreq) rescaleContext(c);
  }
}

void PpmModel::rescaleContext(uint32_t c) {
  const uint32_t oldCount = statCountOf(c);
  const uint32_t stats = statsOf(c);
  for (uint32_t p = lastState; p != stats; p -= 6) swapStates(p, p - 6);
  setFreq(stats, freqOf(stats) + 4);
  setFreqSum(c, freqSumOf(c) + 4);
  int32_t escape = int32_t(freqSumOf(c)) - freqOf(stats);
  const uint32_t adder = orderDrop != 0 ? 1 : 0;
  setFreq(stats, (freqOf(stats) + adder) >> 1);
  uint32_t sum = freqOf(stats);
  uint32_t p = stats;
  for (uint32_t i = 1; i < oldCount; i++) {
    p += 6;
    escape -= freqOf(p);
    setFreq(p, (freqOf(p) + adder) >> 1);
    sum += freqOf(p);
    if (freqOf(p) <= freqOf(p - 6)) continue;
    uint8_t moved[6];
    memcpy(moved, heap.at(p), 6);
    uint32_t q = p;
    do {
      memcpy(heap.at(q), heap.at(q - 6), 6);
      q -= 6;
    } while (q != stats && moved[1] > freqOf(q - 6));
    memcpy(heap.at(q), moved, 6);
  }
  setFreqSum(c, sum);
  if (freqOf(p) == 0) {
    uint32_t zeros = 0;
    do {
      zeros++;
      p -= 6;
    } while (p != stats && freqOf(p) == 0);
    escape += int32_t(zeros);
    const uint32_t count = oldCount - zeros;
    setStatCount(c, count);
    if (count == 1) {
      uint8_t first[6];
      memcpy(first, heap.at(stats), 6);
      do {
        first[1] = uint8_t(first[1] - (first[1] >> 1));
        escape >>= 1;
      } while (escape > 1);
      heap.releaseBlock(stats, (oldCount + 1) >> 1);
      memcpy(heap.at(oneStateOf(c)), first, 6);
      lastState = oneStateOf(c);
      return;
    }
  }
  escape -= escape >> 1;
  setFreqSum(c, freqSumOf(c) + uint32_t(escape));
  const uint32_t count = statCountOf(c);
  const uint32_t oldUnits = (oldCount + 1) >> 1, newUnits = (count + 1) >> 1;
  if (oldUnits != newUnits) setStats(c, heap.trimBlock(stats, oldUnits, newUnits));
  lastState = statsOf(c);
}

// Heap or text area exhausted: the model starts over with the same order, and the byte's
// caller clears the masks (escapeStamp 0).
void PpmModel::restartAfterExhaustion() {
  restartModel();
  escapeStamp = 0;
}

void PpmModel::updateContexts() {
  const uint8_t fsSymbol = symbolOf(lastState);
  const uint32_t fsFreq = freqOf(lastState);
  uint32_t fsSuccessor = successorOf(lastState);
  uint32_t p = 0;
  const uint32_t suffix = suffixOf(curContext);
  if (suffix != 0 && !heap.isRecord(suffix)) {
    broken_ = true;
    return;
  }
  if (fsFreq < kMaxFreq / 4 && suffix != 0) {
    if (statCountOf(suffix) != 1) {
      p = findState(suffix, fsSymbol);
      if (p == 0) {
        broken_ = true;
        return;
      }
      if (p != statsOf(suffix) && freqOf(p) >= freqOf(p - 6)) {
        swapStates(p, p - 6);
        p -= 6;
      }
      if (freqOf(p) < kMaxFreq - 9) {
        setFreq(p, freqOf(p) + 2);
        setFreqSum(suffix, freqSumOf(suffix) + 2);
      }
    } else {
      p = oneStateOf(suffix);
      if (freqOf(p) < 32) setFreq(p, freqOf(p) + 1);
    }
  }
  if (orderDrop == 0) {
    const uint32_t next = buildSuccessors(true, p);
    if (broken_) return;
    setSuccessor(lastState, next);
    curContext = topContext = next;
    if (next == 0) restartAfterExhaustion();
    return;
  }
  *heap.at(heap.textPos++) = fsSymbol;
  uint32_t successor = heap.textPos;
  if (heap.textPos >= heap.textLimit) return restartAfterExhaustion();
  if (fsSuccessor != 0) {
    if (fsSuccessor <= heap.textPos) {
      fsSuccessor = buildSuccessors(false, p);
      if (broken_) return;
      if (fsSuccessor == 0) return restartAfterExhaustion();
    }
    if (--orderDrop == 0) {
      successor = fsSuccessor;
      if (topContext != curContext) heap.textPos--;
    }
  } else {
    setSuccessor(lastState, successor);
    fsSuccessor = curContext;
  }
  const uint32_t ns = statCountOf(curContext);
  const uint32_t s0 = freqSumOf(curContext) - ns - (fsFreq - 1);
  for (uint32_t pc = topContext; pc != curContext; pc = suffixOf(pc)) {
    const uint32_t k = statCountOf(pc);
    if (!heap.isRecord(pc) || k >= 256 || (k != 1 && !heap.isRecord(statsOf(pc)))) {
      broken_ = true;
      return;
    }
    if (k != 1) {
      if ((k & 1) == 0) {
        const uint32_t grown = heap.growBlock(statsOf(pc), k >> 1);
        if (grown == 0) return restartAfterExhaustion();
        setStats(pc, grown);
      }
      const uint32_t sum = freqSumOf(pc);
      setFreqSum(pc, sum + (2 * k < ns ? 1 : 0) + (4 * k <= ns && sum <= 8 * k ? 2 : 0));
    } else {
      const uint32_t q = heap.takeUnits(1);
      if (q == 0) return restartAfterExhaustion();
      memcpy(heap.at(q), heap.at(oneStateOf(pc)), 6);
      setStats(pc, q);
      setFreq(q, freqOf(q) < kMaxFreq / 4 - 1 ? 2 * freqOf(q) : kMaxFreq - 4);
      setFreqSum(pc, freqOf(q) + uint32_t(initEscape) + (ns > 3 ? 1 : 0));
    }
    uint32_t cf = 2 * fsFreq * (freqSumOf(pc) + 6);
    const uint32_t sf = s0 + freqSumOf(pc);
    if (cf < 6 * sf) {
      cf = 1 + (cf > sf ? 1 : 0) + (cf >= 4 * sf ? 1 : 0);
      setFreqSum(pc, freqSumOf(pc) + 3);
    } else {
      cf = 4 + (cf >= 9 * sf ? 1 : 0) + (cf >= 12 * sf ? 1 : 0) + (cf >= 15 * sf ? 1 : 0);
      setFreqSum(pc, freqSumOf(pc) + cf);
    }
    uint8_t* s = heap.at(statsOf(pc) + 6 * k);
    s[0] = fsSymbol;
    s[1] = uint8_t(cf);
    memcpy(s + 2, &successor, 4);
    setStatCount(pc, k + 1);
  }
  curContext = topContext = fsSuccessor;
}

// Creates the chain of single-state contexts that the byte just coded leads to, from the
// deepest context that already has one down to the current context.
uint32_t PpmModel::buildSuccessors(bool skip, uint32_t p1) {
  uint32_t collected[kMaxOrder];
  int count = 0;
  uint32_t pc = curContext;
  const uint32_t up = successorOf(lastState);
  const uint8_t symbol = symbolOf(lastState);
  if (!skip) collected[count++] = lastState;
  if (skip || suffixOf(pc) != 0) {
    uint32_t p = p1;
    if (p != 0) pc = suffixOf(pc);
    for (;;) {
      if (p == 0) {
        pc = suffixOf(pc);
        if (!heap.isRecord(pc)) {
          broken_ = true;
          return 0;
        }
        p = statCountOf(pc) != 1 ? findState(pc, symbol) : oneStateOf(pc);
        if (p == 0) {
          broken_ = true;
          return 0;
        }
      }
      if (successorOf(p) != up) {
        pc = successorOf(p);
        break;
      }
      if (count == kMaxOrder) {
        broken_ = true;
        return 0;
      }
      collected[count++] = p;
      if (suffixOf(pc) == 0) break;
      p = 0;
    }
  }
  if (count == 0) return pc;
  const uint8_t newSymbol = *heap.at(up);
  uint32_t newFreq;
  if (!heap.isRecord(pc)) {
    // A text position where a context should be: the format gives up (restart) only for
    // what reads as a multi-state context; reading one as a state would be garbage.
    if (pc == 0 || pc > heap.heapEnd || statCountOf(pc) == 1) {
      broken_ = true;
      return 0;
    }
    return 0;
  }
  if (statCountOf(pc) != 1) {
    const uint32_t q = findState(pc, newSymbol);
    if (q == 0) {
      broken_ = true;
      return 0;
    }
    const uint32_t cf = freqOf(q) - 1u;
    const uint32_t s0 = freqSumOf(pc) - statCountOf(pc) - cf;
    if (2 * cf <= s0) {
      newFreq = 1 + (5 * cf > s0 ? 1 : 0);
    } else {
      if (2 * s0 == 0) {
        broken_ = true;
        return 0;
      }
      newFreq = 1 + (2 * cf + 3 * s0 - 1) / (2 * s0);
    }
  } else {
    newFreq = freqOf(oneStateOf(pc));
  }
  while (count > 0) {
    const uint32_t c = heap.takeContextUnit();
    if (c == 0) return 0;
    setStatCount(c, 1);
    uint8_t* s = heap.at(oneStateOf(c));
    s[0] = newSymbol;
    s[1] = uint8_t(newFreq);
    const uint32_t next = up + 1;
    memcpy(s + 2, &next, 4);
    heap.write32(c + 8, pc);
    setSuccessor(collected[--count], c);
    pc = c;
  }
  return pc;
}
