// Binary trees: a node's left subtree holds positions whose bytes sort below it, the right
// one those that sort above. A search descends from the root, reports every longer match
// it meets and relinks the nodes it passes under the new position, which becomes the root.
#include "TreeMatchFinder.h"

#include <algorithm>

namespace vokpack {

namespace {
constexpr int32_t kNone = -1;
}

TreeMatchFinder::TreeMatchFinder(unsigned hashBits, uint32_t window, uint32_t maxDistance, unsigned cut,
                                 uint32_t niceLength)
    : hashBits_(hashBits),
      window_(window),
      maxDistance_(maxDistance),
      cut_(cut),
      nice_(niceLength),
      head3_(size_t(1) << kHash3Bits, kNone),
      head_(size_t(1) << hashBits, kNone),
      tree_(size_t(window) * 2, kNone) {}

void TreeMatchFinder::reset() {
  std::fill(head3_.begin(), head3_.end(), kNone);
  std::fill(head_.begin(), head_.end(), kNone);
  // A file of a few kilobytes must not pay for clearing the whole window.
  std::fill(tree_.begin(), tree_.begin() + ptrdiff_t(used_) * 2, kNone);
  used_ = 0;
}

void TreeMatchFinder::rebase(uint32_t shift) {
  auto move = [shift](int32_t& p) { p = p >= int32_t(shift) ? p - int32_t(shift) : kNone; };
  for (int32_t& p : head3_) move(p);
  for (int32_t& p : head_) move(p);
  for (int32_t& p : tree_) move(p);
  // Slot s held position q with q % window == s; q - shift belongs in slot (s - shift) % window.
  const size_t turn = size_t(shift % window_) * 2;
  std::rotate(tree_.begin(), tree_.begin() + turn, tree_.end());
  used_ = window_;
}

uint32_t TreeMatchFinder::shortMatch(uint32_t pos, uint32_t& distance) {
  if (size_t(pos) + 3 > size_) return 0;
  // The nearest position with the same three-byte hash gives the short match, if any.
  int32_t& last3 = head3_[hash3At(pos)];
  const int32_t cand = last3;
  last3 = int32_t(pos);
  if (cand == kNone || pos - uint32_t(cand) > maxDistance_) return 0;
  const uint32_t limit = uint32_t(std::min<size_t>(nice_, size_ - pos));
  const uint8_t* here = data_ + pos;
  const uint8_t* there = data_ + cand;
  uint32_t n = 0;
  while (n < limit && there[n] == here[n]) n++;
  if (n < 3) return 0;
  distance = pos - uint32_t(cand);
  return n;
}

unsigned TreeMatchFinder::find(uint32_t pos, Match* out) {
  if (size_t(pos) + 3 > size_) return 0;
  noteInserted(pos + 1);
  uint32_t distance = 0;
  const uint32_t n = shortMatch(pos, distance);
  if (n == 0) return walk(pos, out, 2);
  out[0] = Match{n, distance};
  return 1 + walk(pos, out + 1, n);
}

void TreeMatchFinder::skip(uint32_t pos) {
  if (size_t(pos) + 3 > size_) return;
  noteInserted(pos + 1);
  head3_[hash3At(pos)] = int32_t(pos);
  walk(pos, nullptr, 2);
}

unsigned TreeMatchFinder::walk(uint32_t pos, Match* out, uint32_t best) {
  if (size_t(pos) + 4 > size_) return 0;
  const uint32_t limit = uint32_t(std::min<size_t>(nice_, size_ - pos));
  const uint32_t mask = window_ - 1;
  int32_t& root = head_[hash4At(pos)];
  int32_t cand = root;
  root = int32_t(pos);
  int32_t* below = &tree_[size_t(pos & mask) * 2];     // where the next smaller node goes
  int32_t* above = &tree_[size_t(pos & mask) * 2 + 1];  // where the next larger node goes
  const uint8_t* here = data_ + pos;
  uint32_t lenBelow = 0, lenAbove = 0;
  unsigned found = 0;
  for (unsigned left = cut_;; left--) {
    if (cand == kNone || left == 0 || pos - uint32_t(cand) > maxDistance_) {
      *below = *above = kNone;
      return found;
    }
    const uint32_t c = uint32_t(cand);
    int32_t* pair = &tree_[size_t(c & mask) * 2];
    const uint8_t* there = data_ + c;
    // Both bounds share their first min(lenBelow, lenAbove) bytes with every node between them.
    uint32_t n = std::min(lenBelow, lenAbove);
    while (n < limit && there[n] == here[n]) n++;
    if (n > best) {
      best = n;
      if (out) out[found++] = Match{n, pos - c};
    }
    if (n == limit) {
      // Equal as far as we look: c's children become ours and c leaves the tree.
      *below = pair[0];
      *above = pair[1];
      return found;
    }
    if (there[n] < here[n]) {
      *below = cand;
      below = &pair[1];
      cand = *below;
      lenBelow = n;
    } else {
      *above = cand;
      above = &pair[0];
      cand = *above;
      lenAbove = n;
    }
  }
}

}  // namespace vokpack
