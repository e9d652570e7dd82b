// The decoder's hot loop: one inner iteration per item (literal, match, control code), the
// compressed-stream bit position and the write position held in locals; and copyMatch.
// This is the one place where speed decides the shape of the code.
//
// Untrusted input: the loop's bounds rest on two facts. Input: at the top of an iteration
// the byte position is at most kBufferSize (refillInput fails once it has passed
// inputEnd), and one LZ item reads at most 8 bytes plus a 4-byte look-ahead, inside the
// buffer's 64 bytes of slack. Window: writePos is masked at the top of every outer
// iteration and stays below the window's end through the run of items that follows, and
// matches copy unmasked only when source and destination both end inside the window.
// Every item consumes at least one bit, so exhausted input ends the loop.
#include <string.h>

#include "unpack/LzDecoder.h"

namespace {

// The next 32 bits at bit position bp, first bit in bit 31; at least 25 of them are valid.
inline uint32_t bitsAt(const uint8_t* in, uint32_t bp) {
  uint32_t word;
  memcpy(&word, in + (bp >> 3), 4);
  return __builtin_bswap32(word) << (bp & 7);
}

// n from 0 to 25 bits; the split shift makes n == 0 give 0 without a branch.
inline uint32_t takeBits(const uint8_t* in, uint32_t& bp, uint32_t n) {
  const uint32_t v = (bitsAt(in, bp) >> 1) >> (31 - n);
  bp += n;
  return v;
}

inline uint32_t takeSymbol(const HuffmanTable& t, const uint8_t* in, uint32_t& bp) {
  const uint32_t ahead = bitsAt(in, bp);
  const uint32_t entry = t.quick[ahead >> (32 - kQuickBits)];
  uint32_t length = entry >> 12;
  uint32_t symbol;
  if (__builtin_expect(length != 0, 1))
    symbol = entry & 0x1FF;
  else
    symbol = t.longSymbol((ahead >> 16) & 0xFFFE, &length);
  bp += length;
  return symbol;
}

inline void pushDistance(uint32_t* recent, uint32_t distance) {
  recent[3] = recent[2];
  recent[2] = recent[1];
  recent[1] = recent[0];
  recent[0] = distance;
}

}  // namespace

void LzDecoder::copyMatch(uint32_t length, uint32_t distance) {
  uint32_t dest = writePos;
  uint32_t src = dest - distance;
  // Unmasked only when both runs end inside the window (a PPM match may be 287 long).
  if (src <= kWindowSize - length && dest <= kWindowSize - length) {
    uint8_t* d = window + dest;
    const uint8_t* s = window + src;
    writePos = dest + length;
    if (distance >= 8 && dest + length + 8 <= kWindowSize) {
      // Whole 8-byte steps; the last may run up to 7 bytes past the match, so those
      // bytes (unflushed data, or history a far match may still read) are put back.
      // Each step reads only bytes written before it, so overlap repeats correctly.
      uint8_t behind[8];
      memcpy(behind, d + length, 8);
      for (uint32_t done = 0; done < length; done += 8) memcpy(d + done, s + done, 8);
      memcpy(d + length, behind, 8);
      return;
    }
    while (length-- > 0) *d++ = *s++;
    return;
  }
  while (length-- > 0) {
    window[dest] = window[src & kWindowMask];
    dest = (dest + 1) & kWindowMask;
    src++;
  }
  writePos = dest;
}

bool LzDecoder::makeRoomFor(uint32_t length) {
  if (flushedPos == writePos || ((flushedPos - writePos) & kWindowMask) > length) return true;
  flushWindow();
  return writtenSize <= expectedSize;
}

bool LzDecoder::decodeItems() {
  const uint8_t* const in = input.buffer;
  uint8_t* const win = window;
  // The input position in bits: at most (kBufferSize + kSlack) * 8, far from overflow.
  uint32_t bp = uint32_t(input.bytePos) * 8 + uint32_t(input.bitPos);
  uint32_t wp = writePos;

  // Locals go back to the members before any call that reads or moves them.
  auto save = [&] {
    input.bytePos = int32_t(bp >> 3);
    input.bitPos = int32_t(bp & 7);
    writePos = wp;
  };
  auto load = [&] {
    bp = uint32_t(input.bytePos) * 8 + uint32_t(input.bitPos);
    wp = writePos;
  };
  // A match of `length` at `distance`, behind the guard that keeps flushedPos unreached.
  auto match = [&](uint32_t length, uint32_t distance) __attribute__((always_inline)) -> bool {
    if (flushedPos != wp && ((flushedPos - wp) & kWindowMask) <= length) {
      save();
      if (!makeRoomFor(length)) return false;
      load();
    }
    // copyMatch's unmasked cases inline (same conditions, same steps).
    const uint32_t src = wp - distance;
    if (src <= kWindowSize - length && wp <= kWindowSize - length) {
      uint8_t* d = win + wp;
      const uint8_t* from = win + src;
      if (distance >= 8 && wp + length + 8 <= kWindowSize) {
        uint8_t behind[8];
        memcpy(behind, d + length, 8);
        for (uint32_t done = 0; done < length; done += 8) memcpy(d + done, from + done, 8);
        memcpy(d + length, behind, 8);
      } else {
        for (uint32_t k = 0; k < length; k++) d[k] = from[k];
      }
      wp += length;
      return true;
    }
    writePos = wp;
    copyMatch(length, distance);
    wp = writePos;
    return true;
  };

  for (;;) {
    wp &= kWindowMask;
    if (int32_t(bp >> 3) > refillMark) {
      save();
      if (!refillInput()) return true;
      load();
    }
    if (flushedPos != wp && ((flushedPos - wp) & kWindowMask) < kWindowMargin) {
      save();
      flushWindow();
      if (writtenSize > expectedSize) return false;
      load();
    }
    if (blockKind == kBlockPpm) {
      save();
      const bool more = decodePpmItem();
      load();
      if (!more) break;
      continue;
    }

    // Items run back to back while the checks above would pass unchanged: the input stays
    // before refillMark, writePos below the window's end (so masking changes nothing) and
    // at least kWindowMargin free bytes remain before flushedPos. Here room >= kWindowMargin,
    // and a flush inside match() only moves flushedPos on, so wpEnd stays on the safe side.
    const uint32_t room = flushedPos == wp ? kWindowSize : (flushedPos - wp) & kWindowMask;
    const uint32_t wpEnd = room - kWindowMargin < kWindowSize - wp ? wp + room - kWindowMargin : kWindowSize;
    bool more = true;
    do {
      const uint32_t s = takeSymbol(mainTable, in, bp);
      if (s < 256) {
        win[wp++] = uint8_t(s);
        continue;
      }

      if (s >= 271) {
        const uint32_t slot = s - 271;
        uint32_t length = kLengthBase[slot] + 3 + takeBits(in, bp, kLengthBits[slot]);
        const uint32_t d = takeSymbol(distTable, in, bp);
        uint32_t distance = kDistSlotTable.base[d] + 1;
        const uint32_t b = kDistSlotTable.bits[d];
        if (d <= 9) {
          distance += takeBits(in, bp, b);
        } else {
          if (b > 4) distance += takeBits(in, bp, b - 4) << 4;
          if (lowDistRepeats > 0) {
            lowDistRepeats--;
            distance += uint32_t(lowDistCarry);
          } else {
            const uint32_t q = takeSymbol(lowDistTable, in, bp);
            if (q == 16) {
              lowDistRepeats = 15;
              distance += uint32_t(lowDistCarry);
            } else {
              distance += q;
              lowDistCarry = int32_t(q);
            }
          }
        }
        if (distance >= 0x2000) length++;
        if (distance >= 0x40000) length++;
        pushDistance(recentDistances, distance);
        prevMatchDistance = distance;
        prevMatchLength = length;
        if (!match(length, distance)) return false;
        continue;
      }

      if (s >= 263) {
        const uint32_t i = s - 263;
        const uint32_t distance = kShortDistBase[i] + 1 + takeBits(in, bp, kShortDistBits[i]);
        pushDistance(recentDistances, distance);
        prevMatchDistance = distance;
        prevMatchLength = 2;
        if (!match(2, distance)) return false;
        continue;
      }

      if (s >= 259) {
        const uint32_t i = s - 259;
        const uint32_t distance = recentDistances[i];
        for (uint32_t k = i; k > 0; k--) recentDistances[k] = recentDistances[k - 1];
        recentDistances[0] = distance;
        const uint32_t t = takeSymbol(repLenTable, in, bp);
        const uint32_t length = kLengthBase[t] + 2 + takeBits(in, bp, kLengthBits[t]);
        prevMatchDistance = distance;
        prevMatchLength = length;
        if (!match(length, distance)) return false;
        continue;
      }

      if (s == 258) {
        if (prevMatchLength != 0 && !match(prevMatchLength, prevMatchDistance)) return false;
        continue;
      }

      save();
      // Symbol 257: a filter definition follows in the bit stream.
      more = s == 256 ? readEndOfBlock() : readFilterFromLz();
      load();
      break;  // the block kind or the tables may have changed
    } while (wp < wpEnd && int32_t(bp >> 3) <= refillMark);
    if (!more) break;
  }
  save();
  return true;
}
