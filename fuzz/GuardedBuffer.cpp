#include "GuardedBuffer.h"

#include <stdlib.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace {

size_t pageSize() {
#ifdef _WIN32
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  return info.dwPageSize;
#else
  return size_t(sysconf(_SC_PAGESIZE));
#endif
}

}  // namespace

GuardedBuffer::GuardedBuffer(size_t size) : size_(size) {
  const size_t page = pageSize();
  const size_t body = (size + page - 1) / page * page;
  mapped_ = body + page;
#ifdef _WIN32
  base_ = static_cast<uint8_t*>(VirtualAlloc(nullptr, mapped_, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
  DWORD old;
  if (base_ != nullptr) VirtualProtect(base_ + body, page, PAGE_NOACCESS, &old);
#else
  void* m = mmap(nullptr, mapped_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  base_ = m == MAP_FAILED ? nullptr : static_cast<uint8_t*>(m);
  if (base_ != nullptr) mprotect(base_ + body, page, PROT_NONE);
#endif
  if (base_ == nullptr) abort();
  data_ = base_ + body - size;
}

GuardedBuffer::~GuardedBuffer() {
#ifdef _WIN32
  VirtualFree(base_, 0, MEM_RELEASE);
#else
  munmap(base_, mapped_);
#endif
}
