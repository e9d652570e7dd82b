// Hash chains: each position is linked to the previous one with the same three-byte hash.
#include "MatchFinder.h"

#include <algorithm>

namespace vokpack {

MatchFinder::MatchFinder(unsigned hashBits, uint32_t window)
    : hashBits_(hashBits), window_(window), head_(size_t(1) << hashBits, -1), chain_(window, -1) {}

void MatchFinder::reset() {
  std::fill(head_.begin(), head_.end(), -1);
  std::fill(chain_.begin(), chain_.end(), -1);
}

void MatchFinder::rebase(uint32_t shift) {
  auto move = [shift](int32_t& p) { p = p >= int32_t(shift) ? p - int32_t(shift) : -1; };
  for (int32_t& p : head_) move(p);
  // Chain slots are indexed by position modulo the window: rebuild them in their new slots.
  std::vector<int32_t> moved(window_, -1);
  for (uint32_t slot = 0; slot < window_; slot++) {
    int32_t p = chain_[slot];
    move(p);
    if (p < 0) continue;
    // The slot belonged to some position q with q % window == slot; q moves by shift too.
    moved[(slot + window_ - shift % window_) % window_] = p;
  }
  chain_.swap(moved);
}

void MatchFinder::insert(uint32_t pos) {
  if (pos + 3 > size_) return;
  const uint32_t h = hashAt(pos);
  chain_[pos & (window_ - 1)] = head_[h];
  head_[h] = int32_t(pos);
}

uint32_t MatchFinder::matchLength(uint32_t pos, uint32_t distance, uint32_t maxLength) const {
  if (distance == 0 || distance > pos) return 0;
  const uint32_t limit = uint32_t(std::min<size_t>(maxLength, size_ - pos));
  const uint8_t* a = data_ + pos;
  const uint8_t* b = a - distance;
  uint32_t n = 0;
  while (n < limit && a[n] == b[n]) n++;
  return n;
}

Match MatchFinder::longest(uint32_t pos, uint32_t maxLength, unsigned depth, uint32_t niceLength) const {
  Match best;
  if (pos + 3 > size_) return best;
  const uint32_t limit = uint32_t(std::min<size_t>(maxLength, size_ - pos));
  const uint8_t* here = data_ + pos;
  int32_t cand = head_[hashAt(pos)];
  uint32_t bestLength = 2;
  while (cand >= 0 && depth-- > 0) {
    const uint32_t c = uint32_t(cand);
    if (c >= pos || pos - c > window_ - 1) break;
    const uint8_t* there = data_ + c;
    // Only a candidate that beats the best so far at its last byte is worth a full compare.
    if (there[bestLength] == here[bestLength] && there[0] == here[0] && there[1] == here[1]) {
      uint32_t n = 0;
      while (n < limit && there[n] == here[n]) n++;
      if (n > bestLength) {
        bestLength = n;
        best.length = n;
        best.distance = pos - c;
        if (n >= niceLength || n >= limit) break;
      }
    }
    const int32_t next = chain_[c & (window_ - 1)];
    if (next >= cand) break;
    cand = next;
  }
  return best;
}

}  // namespace vokpack
