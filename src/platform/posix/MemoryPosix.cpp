// Large blocks on POSIX: aligned to the large-page size so that the whole block can be
// backed by large pages, and marked for them on Linux (where they are often given only
// on request).
#include <stdlib.h>
#include <sys/mman.h>

#include "base/ExitStatus.h"
#include "platform/Platform.h"

namespace plat {
namespace {
constexpr size_t kLargePage = size_t(2) << 20;
}  // namespace

void* allocLargeBlock(size_t size) {
  void* block = nullptr;
  if (posix_memalign(&block, kLargePage, size ? size : 1) != 0 || block == nullptr) ReportNoMemory();
#ifdef MADV_HUGEPAGE
  // Only a hint: a system without large pages keeps small ones.
  if (size >= kLargePage) madvise(block, size, MADV_HUGEPAGE);
#endif
  return block;
}

void freeLargeBlock(void* block, size_t) { free(block); }

}  // namespace plat
