// Binary-tree match finder over one growing history buffer (a solid set's files follow each
// other in it). Every position hashed by its first four bytes roots a tree of the earlier
// positions with the same hash, ordered by the bytes that follow (a table of the last
// position of each three-byte hash adds the short matches); a search walks one path
// of the tree and reinserts the position at its root, so the work per position is bounded
// by the cut (nodes visited) and the nice length (bytes compared) instead of by how often
// a string recurs in the 4 MB window.
//
// Positions are indexes into the buffer; each position must be passed to find or skip
// exactly once and in order. The lengths it reports are checked against the bytes by the
// caller before use: a tree built while the buffer ended closer than the nice length can
// hold nodes out of order, which only costs matches, never correctness, once checked.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <algorithm>
#include <vector>

#include "MatchFinder.h"

namespace vokpack {

class TreeMatchFinder {
 public:
  // window: a power of two; matches reach back at most maxDistance (< window).
  TreeMatchFinder(unsigned hashBits, uint32_t window, uint32_t maxDistance, unsigned cut, uint32_t niceLength);

  void reset();
  void setData(const uint8_t* data, size_t size) {
    data_ = data;
    size_ = size;
  }
  // Drops `shift` bytes from the front of the buffer: every stored position moves down.
  void rebase(uint32_t shift);

  // Inserts pos and writes its matches of at least three bytes to out, each longer than
  // the one before (at most niceLength long); returns how many.
  unsigned find(uint32_t pos, Match* out);
  // Inserts pos without reporting matches.
  void skip(uint32_t pos);
  uint32_t niceLength() const { return nice_; }
  // How many positions past a node's reach its tree slot stays untouched.
  uint32_t slack() const { return window_ - maxDistance_; }

  // find in parts, for workers that share the positions out (MatchAhead). Every position
  // passes shortMatch in order; the tree part of a position may run on any thread that
  // takes all positions of its class in order, as a walk meets only positions of its own
  // tree. find is shortMatch, then the tree's matches longer than the short one.
  // The three-byte table's match at pos (0 when shorter than three bytes).
  uint32_t shortMatch(uint32_t pos, uint32_t& distance);
  // Inserts pos into its tree and writes the tree's matches (each longer than the one
  // before) to out, if given.
  unsigned treeMatches(uint32_t pos, Match* out) { return walk(pos, out, 2); }
  // Which of `classes` tree classes pos falls in.
  unsigned treeClass(uint32_t pos, unsigned classes) const {
    return size_t(pos) + 4 > size_ ? 0 : hash4At(pos) % classes;
  }
  // The tree parts ran elsewhere up to end: the slots they wrote are cleared on reset.
  void noteInserted(uint32_t end) { used_ = std::max(used_, std::min(end, window_)); }

 private:
  unsigned walk(uint32_t pos, Match* out, uint32_t best);
  uint32_t hash3At(uint32_t pos) const {
    const uint32_t v = uint32_t(data_[pos]) << 16 | uint32_t(data_[pos + 1]) << 8 | data_[pos + 2];
    return (v * 2654435761u) >> (32 - kHash3Bits);
  }
  uint32_t hash4At(uint32_t pos) const {
    const uint32_t v = uint32_t(data_[pos]) << 24 | uint32_t(data_[pos + 1]) << 16 | uint32_t(data_[pos + 2]) << 8 |
                       data_[pos + 3];
    return (v * 2654435761u) >> (32 - hashBits_);
  }
  static constexpr unsigned kHash3Bits = 16;

  unsigned hashBits_;
  uint32_t window_, maxDistance_;
  unsigned cut_;
  uint32_t nice_;
  std::vector<int32_t> head3_;
  std::vector<int32_t> head_;
  std::vector<int32_t> tree_;  // two children per position, slots by position modulo the window
  uint32_t used_ = 0;  // tree slots written since the last reset start at 0 and end below this
  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
};

}  // namespace vokpack
