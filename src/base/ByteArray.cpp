// ByteArray and the allocation helpers that end the process when memory runs out.
#include "base/ByteArray.h"

#include <stdlib.h>
#include <string.h>

#include "base/ExitStatus.h"

void* mustAlloc(size_t size) {
  void* block = malloc(size ? size : 1);
  if (block == nullptr) ReportNoMemory();
  return block;
}

void* mustRealloc(void* block, size_t size) {
  void* grown = realloc(block, size ? size : 1);
  if (grown == nullptr) ReportNoMemory();
  return grown;
}

void secureWipe(void* data, size_t size) {
  volatile uint8_t* p = static_cast<volatile uint8_t*>(data);
  while (size--) *p++ = 0;
}

ByteArray::~ByteArray() { release(); }

void ByteArray::release() {
  free(data_);
  data_ = nullptr;
  size_ = capacity_ = 0;
}

void ByteArray::reserveFor(size_t needed) {
  if (needed <= capacity_) return;
  size_t capacity = grownCapacity(capacity_, needed);
  data_ = static_cast<uint8_t*>(mustRealloc(data_, capacity));
  capacity_ = capacity;
}

void ByteArray::resize(size_t newSize) {
  reserveFor(newSize);
  if (newSize > size_) memset(data_ + size_, 0, newSize - size_);
  size_ = newSize;
}

void ByteArray::append(const void* bytes, size_t count) {
  if (count == 0) return;
  reserveFor(size_ + count);
  memcpy(data_ + size_, bytes, count);
  size_ += count;
}
