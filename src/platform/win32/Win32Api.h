// What the Win32 backend files share: the rule that picks the wide or the narrow system
// function, handle casts that hold for both pointer widths, and FILETIME packing.
#pragma once

#include <windows.h>

#include "platform/Platform.h"

namespace plat {

// The wide function is used on the NT family whenever a non-empty wide name was given.
inline bool takeWidePath(const wchar16* wide) { return wide && wide[0] && useWideApi(); }

// wchar16 and wchar_t are both UTF-16 units on Windows.
inline const wchar_t* asWin(const wchar16* text) { return reinterpret_cast<const wchar_t*>(text); }
inline wchar_t* asWin(wchar16* text) { return reinterpret_cast<wchar_t*>(text); }

// INVALID_HANDLE_VALUE is (HANDLE)-1, which is kInvalidFile at either pointer width.
inline HANDLE toHandle(FileHandle h) { return reinterpret_cast<HANDLE>(h); }
inline FileHandle fromHandle(HANDLE h) { return reinterpret_cast<FileHandle>(h); }

inline FILETIME toFiletime(FileTime t) {
  FILETIME ft;
  ft.dwLowDateTime = static_cast<DWORD>(t);
  ft.dwHighDateTime = static_cast<DWORD>(t >> 32);
  return ft;
}

inline FileTime fromFiletime(const FILETIME& ft) {
  return (static_cast<FileTime>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

// Points at the converted time in *slot, or null for an absent time (left unchanged).
inline const FILETIME* optionalFiletime(const FileTime* t, FILETIME* slot) {
  if (!t) return nullptr;
  *slot = toFiletime(*t);
  return slot;
}

}  // namespace plat
