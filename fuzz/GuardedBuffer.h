// GuardedBuffer: a buffer whose last byte sits against an inaccessible page, so a decoder
// that writes one byte past its output faults at once, with or without a sanitizer.
// Where the system offers no cheap page protection it is a plain allocation.
#pragma once

#include <stddef.h>
#include <stdint.h>

class GuardedBuffer {
 public:
  explicit GuardedBuffer(size_t size);
  ~GuardedBuffer();
  GuardedBuffer(const GuardedBuffer&) = delete;
  GuardedBuffer& operator=(const GuardedBuffer&) = delete;

  uint8_t* data() { return data_; }
  size_t size() const { return size_; }

 private:
  uint8_t* base_ = nullptr;
  size_t mapped_ = 0;
  uint8_t* data_ = nullptr;
  size_t size_ = 0;
};
