#include "base/TextCopy.h"

#include <string.h>

bool copyText(char* dest, size_t destSize, const char* src, size_t count) {
  if (destSize == 0) return false;
  const size_t limit = count < destSize - 1 ? count : destSize - 1;
  const size_t n = strnlen(src, limit);
  memmove(dest, src, n);
  dest[n] = 0;
  return n == count || src[n] == 0;
}
