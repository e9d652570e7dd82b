// Large blocks on Win32: large pages need a privilege an installer does not hold, so the
// block comes from the ordinary heap.
#include <stdlib.h>

#include "base/ByteArray.h"
#include "platform/Platform.h"

namespace plat {

void* allocLargeBlock(size_t size) { return mustAlloc(size); }

void freeLargeBlock(void* block, size_t) { free(block); }

}  // namespace plat
