// Growable byte buffer owned by its holder. Growth: old capacity plus a quarter plus 32,
// or the needed size when that is larger. Exhausted memory ends the process with
// "Not enough memory" and exit code 8, so callers never see a failed growth.
#pragma once

#include "base/Types.h"

class ByteArray {
 public:
  ByteArray() = default;
  ~ByteArray();
  ByteArray(const ByteArray&) = delete;
  ByteArray& operator=(const ByteArray&) = delete;

  uint8_t* data() { return data_; }
  const uint8_t* data() const { return data_; }
  size_t size() const { return size_; }
  size_t capacity() const { return capacity_; }
  bool empty() const { return size_ == 0; }

  void resize(size_t newSize);            // new bytes are zero
  void append(const void* bytes, size_t count);
  void push(uint8_t byte) { append(&byte, 1); }
  void clear() { size_ = 0; }
  void release();                          // frees the storage

 private:
  void reserveFor(size_t needed);

  uint8_t* data_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

// Capacity rule shared by every growable array of the system.
inline size_t grownCapacity(size_t capacity, size_t needed) {
  size_t grown = capacity + capacity / 4 + 32;
  return grown > needed ? grown : needed;
}

// Allocation that must succeed: on failure reports "Not enough memory" and exits with 8.
void* mustAlloc(size_t size);
void* mustRealloc(void* block, size_t size);
