// FuzzInput: carves sizes, flags and pieces out of the fuzz bytes. Values are taken from
// the front, pieces from wherever the cursor stands; past the end every value reads as 0
// and every piece as empty, so a target never needs to check lengths itself.
#pragma once

#include <stddef.h>
#include <stdint.h>

class FuzzInput {
 public:
  FuzzInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  size_t left() const { return size_ - pos_; }
  bool empty() const { return pos_ >= size_; }

  uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  uint32_t u16() { return uint32_t(byte()) | uint32_t(byte()) << 8; }
  uint32_t u32() { return u16() | u16() << 16; }
  // A value in [0, bound) (0 when bound is 0).
  uint32_t below(uint32_t bound) { return bound == 0 ? 0 : u32() % bound; }

  // The next `count` bytes, or as many as are left.
  const uint8_t* take(size_t count, size_t* got) {
    const uint8_t* at = data_ + pos_;
    *got = count < left() ? count : left();
    pos_ += *got;
    return at;
  }
  // Everything not yet taken.
  const uint8_t* rest(size_t* got) { return take(left(), got); }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};
