// Hash-chain match finder over one growing history buffer (a solid set's files follow
// each other in it). Positions are indexes into the buffer; the chains span the 4 MB window.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <vector>

namespace vokpack {

struct Match {
  uint32_t length = 0;
  uint32_t distance = 0;
};

class MatchFinder {
 public:
  MatchFinder(unsigned hashBits, uint32_t window);

  void reset();
  // The buffer moved or grew; positions stay as they were.
  void setData(const uint8_t* data, size_t size) {
    data_ = data;
    size_ = size;
  }
  // Drops `shift` bytes from the front of the buffer: every stored position moves down.
  void rebase(uint32_t shift);
  void insert(uint32_t pos);
  // The longest match at pos (found among `depth` candidates, no longer than maxLength),
  // nearest first among equals. Length 0 when there is none of at least 3.
  Match longest(uint32_t pos, uint32_t maxLength, unsigned depth, uint32_t niceLength) const;
  // Length of the common run at pos and pos - distance, up to maxLength.
  uint32_t matchLength(uint32_t pos, uint32_t distance, uint32_t maxLength) const;

 private:
  uint32_t hashAt(uint32_t pos) const {
    const uint32_t v = uint32_t(data_[pos]) << 16 | uint32_t(data_[pos + 1]) << 8 | data_[pos + 2];
    return (v * 2654435761u) >> (32 - hashBits_);
  }

  unsigned hashBits_;
  uint32_t window_;
  std::vector<int32_t> head_;
  std::vector<int32_t> chain_;  // indexed by position modulo the window
  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
};

}  // namespace vokpack
