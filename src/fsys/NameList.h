// NameList: an ordered list of texts, each with an optional wide (UTF-16) form. Carries
// the archive names and the file masks of an extraction run.
#pragma once

#include "base/ByteArray.h"
#include "base/Types.h"

class NameList {
 public:
  NameList() = default;
  ~NameList() { ClearNames(); }
  NameList(const NameList&) = delete;
  NameList& operator=(const NameList&) = delete;

  // Appends a text; a wide form is kept only when it is not empty. Returns the offset of
  // the narrow copy.
  int32_t AddName(const char* narrow, const wchar16* wide);
  void RewindNames();
  // Next text and its wide form (null when it has none); false at the end.
  bool NextName(const char** narrow, const wchar16** wide);
  // NextName, copying at most size - 1 characters (and the wide form when asked).
  bool NextNameInto(wchar16* wideOut, char* narrowOut, size_t size);
  void ClearNames();
  int32_t count() const { return count_; }

 private:
  ByteArray narrow_;
  wchar16* wide_ = nullptr;  // wide forms, each zero-terminated, back to back
  int32_t wideLength_ = 0, wideCapacity_ = 0;
  int32_t* wideIndex_ = nullptr;  // narrow offset of each text that has a wide form
  int32_t indexLength_ = 0, indexCapacity_ = 0;
  int32_t count_ = 0;
  int32_t narrowCursor_ = 0, wideCursor_ = 0, indexCursor_ = 0;
};
