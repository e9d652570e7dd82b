// The decoder's hot loop: one inner iteration per item (literal, match, control code), the
// compressed-stream bit position and the write position held in locals; and copyMatch.
// This is the one place where speed decides the shape of the code.
//
// Untrusted input: the loop's bounds rest on two facts. Input: at the top of an iteration
// the byte position is at most kBufferSize (refillInput fails once it has passed
// inputEnd), and one run step (up to three literals, or one other item) reads at most
// 12 bytes, with the cache loading at most 16 bytes past the position, inside the
// buffer's 64 bytes of slack. Window: writePos is masked at the top of every outer
// iteration and stays below the window's end through the run of items that follows, and
// matches copy unmasked only when source and destination both end inside the window.
// Every item consumes at least one bit, so exhausted input ends the loop.
#include <string.h>

#include <type_traits>

#include "unpack/LzDecoder.h"

namespace {

template <typename Word>
inline Word loadBigEndian(const uint8_t* p) {
  Word word;
  memcpy(&word, p, sizeof word);
  if constexpr (sizeof(Word) == 8)
    return __builtin_bswap64(word);
  else
    return __builtin_bswap32(word);
}

// The compressed stream seen through a cache of one machine word (Word: 64 bits on 64-bit
// processors; 32 on 32-bit ones, where shifts of a 64-bit value take a pair of registers
// and several instructions each, and the loop's other values no longer fit in the
// registers left). `bits` holds the `count` next unread bits at its top (first in its top
// bit); below them lie the bits that follow, up to the end of the last load, then zeros.
// Unread bits run up to the start of byte `next`, so a refill ORs in the word from `next`
// one bit below the unread ones: the bits it lays over those already there are the same
// stream bits, and OR keeps them.
template <typename Word>
struct BitCache {
  static constexpr uint32_t kBits = sizeof(Word) * 8;
  const uint8_t* next;
  Word bits;
  uint32_t count;

  // Afterwards kBits - 8 to kBits - 1 bits are unread: 56 to 63, or 24 to 31.
  inline __attribute__((always_inline)) void refill() {
    bits |= loadBigEndian<Word>(next) >> count;
    const uint32_t bytes = (kBits - 1 - count) >> 3;
    next += bytes;
    count += bytes * 8;
  }
  inline __attribute__((always_inline)) void skip(uint32_t n) {
    bits <<= n;
    count -= n;
  }
  // n from 0 to 25 bits; the split shift makes n == 0 give 0 without a branch.
  inline __attribute__((always_inline)) uint32_t take(uint32_t n) {
    const uint32_t v = uint32_t((bits >> 1) >> (kBits - 1 - n));
    skip(n);
    return v;
  }
  // A table's quick entry for the next code (at least quickBits unread bits).
  inline __attribute__((always_inline)) uint32_t quickEntry(const HuffmanTable& t) const {
    return t.quick[bits >> (kBits - t.quickBits)];
  }
  // The same for the main table, whose quick table has the full kQuickBits.
  inline __attribute__((always_inline)) uint32_t mainEntry(const HuffmanTable& t) const {
    return t.quick[bits >> (kBits - kQuickBits)];
  }
  // Completes the symbol of a quick entry (a look-up of its own for longer codes, which
  // need 15 unread bits) and consumes the code.
  inline __attribute__((always_inline)) uint32_t symbolOf(const HuffmanTable& t, uint32_t entry) {
    uint32_t length = entry >> 12;
    uint32_t symbol;
    if (__builtin_expect(length != 0, 1))
      symbol = entry & 0x1FF;
    else
      symbol = t.longSymbol(uint32_t(bits >> (kBits - 16)) & 0xFFFE, &length);
    skip(length);
    return symbol;
  }
  inline __attribute__((always_inline)) uint32_t symbol(const HuffmanTable& t) {
    return symbolOf(t, quickEntry(t));
  }

  // The reader's position in bits: at most (kBufferSize + kSlack) * 8, far from overflow.
  inline __attribute__((always_inline)) uint32_t bitPosition(const BitReader& reader) const {
    return uint32_t(next - reader.buffer) * 8 - count;
  }
  inline __attribute__((always_inline)) void saveTo(BitReader& reader) const {
    const uint32_t bp = bitPosition(reader);
    reader.bytePos = int32_t(bp >> 3);
    reader.bitPos = int32_t(bp & 7);
  }
  inline __attribute__((always_inline)) void loadFrom(const BitReader& reader) {
    next = reader.buffer + reader.bytePos;
    bits = 0;
    count = 0;
    refill();
    skip(uint32_t(reader.bitPos));
  }
};

// The loop's cache word. With 32 bits a refill guarantees 24 unread bits instead of 56,
// so the loop refills more often there (kNarrowCache below).
using CacheWord = std::conditional<sizeof(void*) >= 8, uint64_t, uint32_t>::type;
constexpr bool kNarrowCache = sizeof(CacheWord) < 8;

// A quick entry that decodes a literal (long codes have bit 8 set, like symbols >= 256).
inline bool isQuickLiteral(uint32_t entry) { return (entry & 0x100) == 0; }

// A match whose source or destination runs past the window's end, byte by byte with
// masked positions. Returns the (masked) position after it.
__attribute__((noinline)) uint32_t copyWrapped(uint8_t* window, uint32_t dest, uint32_t length, uint32_t src) {
  while (length-- > 0) {
    window[dest] = window[src & kWindowMask];
    dest = (dest + 1) & kWindowMask;
    src++;
  }
  return dest;
}

// Copies a match to dest, unmasked when both runs end inside the window (a PPM match may
// be 287 long). A source that lies before the window's start circularly (distance > dest,
// common for far matches in a long file) is found at the window's end; it is copied the
// same way as long as it ends inside the window and stays 16 bytes clear of the end of
// the destination run (a distance close to the window's size), so that the forward
// 8-byte steps below read every source byte before anything writes it. Returns the
// position after the match.
inline __attribute__((always_inline)) uint32_t copyInWindow(uint8_t* window, uint32_t dest, uint32_t length,
                                                            uint32_t distance) {
  const uint32_t src = (dest - distance) & kWindowMask;
  if (__builtin_expect(src > kWindowSize - length || dest > kWindowSize - length ||
                           (src > dest && src - dest < length + 16), 0))
    return copyWrapped(window, dest, length, src);
  uint8_t* d = window + dest;
  const uint8_t* s = window + src;
  // dest - src is the distance within the window (a PPM match's may exceed the window's
  // size), or very large for a source at the window's end.
  if (dest - src >= 8 && dest + length + 16 <= kWindowSize && src + length + 16 <= kWindowSize) {
    // 8-byte steps, at least two; they may read and write up to 15 bytes past the match,
    // so the bytes written there (unflushed data, or history a far match may still read)
    // are put back. Each step reads only bytes written before it, so overlap repeats
    // correctly.
    uint8_t behind[16];
    memcpy(behind, d + length, 16);
    memcpy(d, s, 8);
    memcpy(d + 8, s + 8, 8);
    for (uint32_t done = 16; done < length; done += 8) memcpy(d + done, s + done, 8);
    memcpy(d + length, behind, 16);
  } else {
    for (uint32_t k = 0; k < length; k++) d[k] = s[k];
  }
  return dest + length;
}

}  // namespace

void LzDecoder::copyMatch(uint32_t length, uint32_t distance) {
  writePos = copyInWindow(window, writePos, length, distance);
}

bool LzDecoder::makeRoomFor(uint32_t length) {
  if (flushedPos == writePos || ((flushedPos - writePos) & kWindowMask) > length) return true;
  flushWindow();
  return !outputDamaged();
}

bool LzDecoder::decodeItems() {
  uint8_t* const win = window;
  BitCache<CacheWord> c;
  uint32_t wp = writePos;
  uint32_t r0, r1, r2, r3, lastDistance, lastLength, repeats, carry;

  // The cache, wp and the match state go back to the members before any call that reads
  // or moves them.
  auto save = [&]() __attribute__((always_inline)) {
    c.saveTo(input);
    writePos = wp;
    recentDistances[0] = r0;
    recentDistances[1] = r1;
    recentDistances[2] = r2;
    recentDistances[3] = r3;
    prevMatchDistance = lastDistance;
    prevMatchLength = lastLength;
    lowDistRepeats = int32_t(repeats);
    lowDistCarry = int32_t(carry);
  };
  auto load = [&]() __attribute__((always_inline)) {
    c.loadFrom(input);
    wp = writePos;
    r0 = recentDistances[0];
    r1 = recentDistances[1];
    r2 = recentDistances[2];
    r3 = recentDistances[3];
    lastDistance = prevMatchDistance;
    lastLength = prevMatchLength;
    repeats = uint32_t(lowDistRepeats);
    carry = uint32_t(lowDistCarry);
  };
  auto push = [&](uint32_t distance) __attribute__((always_inline)) {
    r3 = r2;
    r2 = r1;
    r1 = r0;
    r0 = distance;
  };
  // A match of `length` at `distance`. The guard keeps flushedPos unreached; neither its
  // flush nor the copy reads the input, so only wp travels.
  // Members the run of items reads, in locals: the window's byte stores could alias them,
  // which would reload them at every item. Only makeRoomFor moves flushedPos.
  uint32_t flushed = flushedPos;
  auto match = [&](uint32_t length, uint32_t distance) __attribute__((always_inline)) -> bool {
    if (__builtin_expect(flushed != wp && ((flushed - wp) & kWindowMask) <= length, 0)) {
      writePos = wp;
      if (!makeRoomFor(length)) return false;
      wp = writePos;
      flushed = flushedPos;
    }
    wp = copyInWindow(win, wp, length, distance);
    return true;
  };

  load();
  for (;;) {
    wp &= kWindowMask;
    if (int32_t(c.bitPosition(input) >> 3) > refillMark) {
      save();
      if (!refillInput()) return true;
      load();
    }
    if (flushedPos != wp && ((flushedPos - wp) & kWindowMask) < kWindowMargin) {
      save();
      flushWindow();
      if (outputDamaged()) return false;
      load();
    }
    if (!fileComplete && flushedWindowBytes + ((wp - flushedPos) & kWindowMask) >= completionCheckAt) {
      save();
      if (!checkCompletion()) return false;
      load();
    }
    if (fileComplete) {
      save();
      const bool more = decodeItemAfterEnd();
      load();
      if (!more) break;
      continue;
    }
    if (blockKind == kBlockPpm) {
      save();
      const bool more = decodePpmRun();
      load();
      if (!more) break;
      continue;
    }

    // Items run back to back while the checks above would pass unchanged: the input stays
    // before refillMark, writePos below the window's end (so masking changes nothing) and
    // at least kWindowMargin free bytes remain before flushedPos. Here room >= kWindowMargin,
    // and a flush inside match() only moves flushedPos on, so wpEnd stays on the safe side.
    // Bit budget: a refill leaves at least 56 unread bits, and after two literals (at most
    // 15 bits each) 26 remain: enough for a main code with five extra bits, after which
    // the items with more to read refill again (a distance part takes at most 44 bits).
    // A narrow cache leaves at least 24: two quick literals (12 bits each at most), or a
    // main code with five extra bits; a distance part refills twice more on its way.
    flushed = flushedPos;
    const uint32_t room = flushed == wp ? kWindowSize : (flushed - wp) & kWindowMask;
    uint32_t wpEnd = room - kWindowMargin < kWindowSize - wp ? wp + room - kWindowMargin : kWindowSize;
    // The run also stops where the file's declared size is reached (at least one byte on).
    const int64_t untilCheck = completionCheckAt - (flushedWindowBytes + ((wp - flushed) & kWindowMask));
    if (untilCheck < int64_t(wpEnd - wp)) wpEnd = wp + uint32_t(untilCheck);
    // The test against refillMark in bits, from the cache's pointer: the same as
    // bitPosition / 8 <= refillMark. 32 bits suffice (positions stay within the buffer and
    // its slack) and keep the i686 build's registers free.
    // A narrow build compares the cache's pointer alone, which is ahead of the position:
    // the run may stop a few bytes early, never late, and one register stays free.
    const uint8_t* const buffer = input.buffer;
    const int32_t markBits = (refillMark + 1) * 8;
    const uint8_t* const nextLimit = buffer + (refillMark > 0 ? refillMark : 0);
    bool more = true;
    do {
      c.refill();
      uint32_t e = c.mainEntry(mainTable);
      if (isQuickLiteral(e)) {
        // Up to three literals per refill, each counted against wpEnd like any item.
        c.skip(e >> 12);
        win[wp++] = uint8_t(e);
        e = c.mainEntry(mainTable);
        if (!isQuickLiteral(e) || wp >= wpEnd) continue;
        c.skip(e >> 12);
        win[wp++] = uint8_t(e);
        if (kNarrowCache) continue;
        e = c.mainEntry(mainTable);
        if (!isQuickLiteral(e) || wp >= wpEnd) continue;
        c.skip(e >> 12);
        win[wp++] = uint8_t(e);
        continue;
      }
      const uint32_t s = c.symbolOf(mainTable, e);
      if (s < 256) {
        win[wp++] = uint8_t(s);
        continue;
      }

      if (s >= 271) {
        const uint32_t slot = s - 271;
        uint32_t length = kLengthBase[slot] + 3 + c.take(kLengthBits[slot]);
        c.refill();
        const uint32_t d = c.symbol(distTable);
        uint32_t distance = kDistSlotTable.base[d] + 1;
        const uint32_t b = kDistSlotTable.bits[d];
        if (d <= 9) {
          distance += c.take(b);
        } else {
          if (kNarrowCache) c.refill();
          distance += c.take(b - 4) << 4;  // slots above 9 have at least four extra bits
          if (repeats > 0) {
            repeats--;
            distance += carry;
          } else {
            if (kNarrowCache) c.refill();
            const uint32_t q = c.symbol(lowDistTable);
            if (q == 16) {
              repeats = 15;
              distance += carry;
            } else {
              distance += q;
              carry = q;
            }
          }
        }
        if (distance >= 0x2000) length++;
        if (distance >= 0x40000) length++;
        push(distance);
        lastDistance = distance;
        lastLength = length;
        if (!match(length, distance)) return false;
        continue;
      }

      if (s >= 263) {
        const uint32_t i = s - 263;
        const uint32_t distance = kShortDistBase[i] + 1 + c.take(kShortDistBits[i]);
        push(distance);
        lastDistance = distance;
        lastLength = 2;
        if (!match(2, distance)) return false;
        continue;
      }

      if (s >= 259) {
        const uint32_t i = s - 259;
        // The i-th recent distance moves to the front.
        const uint32_t distance = i == 0 ? r0 : i == 1 ? r1 : i == 2 ? r2 : r3;
        if (i >= 3) r3 = r2;
        if (i >= 2) r2 = r1;
        if (i >= 1) r1 = r0;
        r0 = distance;
        c.refill();
        const uint32_t t = c.symbol(repLenTable);
        const uint32_t length = kLengthBase[t] + 2 + c.take(kLengthBits[t]);
        lastDistance = distance;
        lastLength = length;
        if (!match(length, distance)) return false;
        continue;
      }

      if (s == 258) {
        if (lastLength != 0 && !match(lastLength, lastDistance)) return false;
        continue;
      }

      save();
      // Symbol 257: a filter definition follows in the bit stream.
      more = s == 256 ? readEndOfBlock() : readFilterFromLz();
      load();
      break;  // the block kind or the tables may have changed
    } while (wp < wpEnd &&
             (kNarrowCache ? c.next <= nextLimit : int32_t(c.next - buffer) * 8 - int32_t(c.count) < markBits));
    if (!more) break;
  }
  save();
  return true;
}
