#include "fsys/NameList.h"

#include <stdlib.h>
#include <string.h>

namespace {

template <typename T>
void growArray(T** data, int32_t* capacity, int32_t needed) {
  if (needed <= *capacity) return;
  size_t grown = grownCapacity(static_cast<size_t>(*capacity), static_cast<size_t>(needed));
  *data = static_cast<T*>(mustRealloc(*data, grown * sizeof(T)));
  *capacity = static_cast<int32_t>(grown);
}

size_t wideLength(const wchar16* s) {
  size_t n = 0;
  while (s[n]) n++;
  return n;
}

}  // namespace

int32_t NameList::AddName(const char* narrow, const wchar16* wide) {
  int32_t offset = static_cast<int32_t>(narrow_.size());
  narrow_.append(narrow, strlen(narrow) + 1);
  if (wide != nullptr && wide[0] != 0) {
    int32_t units = static_cast<int32_t>(wideLength(wide)) + 1;
    growArray(&wide_, &wideCapacity_, wideLength_ + units);
    memcpy(wide_ + wideLength_, wide, units * sizeof(wchar16));
    wideLength_ += units;
    growArray(&wideIndex_, &indexCapacity_, indexLength_ + 1);
    wideIndex_[indexLength_++] = offset;
  }
  count_++;
  return offset;
}

void NameList::RewindNames() { narrowCursor_ = wideCursor_ = indexCursor_ = 0; }

bool NameList::NextName(const char** narrow, const wchar16** wide) {
  if (narrowCursor_ >= static_cast<int32_t>(narrow_.size())) return false;
  const char* text = reinterpret_cast<const char*>(narrow_.data()) + narrowCursor_;
  *narrow = text;
  *wide = nullptr;
  if (indexCursor_ < indexLength_ && wideIndex_[indexCursor_] == narrowCursor_) {
    *wide = wide_ + wideCursor_;
    wideCursor_ += static_cast<int32_t>(wideLength(*wide)) + 1;
    indexCursor_++;
  }
  narrowCursor_ += static_cast<int32_t>(strlen(text)) + 1;
  return true;
}

bool NameList::NextNameInto(wchar16* wideOut, char* narrowOut, size_t size) {
  const char* narrow;
  const wchar16* wide;
  if (!NextName(&narrow, &wide) || size == 0) return false;
  size_t n = strlen(narrow);
  if (n >= size) n = size - 1;
  memcpy(narrowOut, narrow, n);
  narrowOut[n] = 0;
  if (wideOut != nullptr) {
    size_t units = wide ? wideLength(wide) : 0;
    if (units >= size) units = size - 1;
    if (units) memcpy(wideOut, wide, units * sizeof(wchar16));
    wideOut[units] = 0;
  }
  return true;
}

void NameList::ClearNames() {
  narrow_.release();
  free(wide_);
  free(wideIndex_);
  wide_ = nullptr;
  wideIndex_ = nullptr;
  wideLength_ = wideCapacity_ = indexLength_ = indexCapacity_ = 0;
  count_ = 0;
  RewindNames();
}
