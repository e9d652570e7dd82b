// GrowArray: a growable array of plain values (pointers, counts) for the decoder's lists.
// It grows by the shared capacity rule; exhausted memory ends the process like every
// allocation that must succeed, so callers never see a failed growth.
#pragma once

#include <stdlib.h>
#include <string.h>

#include "base/ByteArray.h"

template <typename T>
class GrowArray {
 public:
  GrowArray() = default;
  ~GrowArray() { release(); }
  GrowArray(const GrowArray&) = delete;
  GrowArray& operator=(const GrowArray&) = delete;

  size_t size() const { return size_; }
  size_t capacity() const { return capacity_; }
  T& operator[](size_t i) { return data_[i]; }
  const T& operator[](size_t i) const { return data_[i]; }

  void push(const T& value) {
    if (size_ == capacity_) {
      size_t capacity = grownCapacity(capacity_, size_ + 1);
      data_ = static_cast<T*>(mustRealloc(data_, capacity * sizeof(T)));
      capacity_ = capacity;
    }
    data_[size_++] = value;
  }
  void clear() { size_ = 0; }
  void truncate(size_t size) { size_ = size < size_ ? size : size_; }
  void release() {
    free(data_);
    data_ = nullptr;
    size_ = capacity_ = 0;
  }

 private:
  T* data_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
};
