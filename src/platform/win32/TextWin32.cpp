// Text on Win32: lead bytes of the ANSI code page, OEM <-> ANSI, UTF-16 <-> ANSI, the
// case-insensitive name comparison of the user's locale and one-byte upper case.
#include <limits.h>
#include <string.h>

#include "platform/win32/Win32Api.h"

namespace plat {

bool isDoubleByteCodePage() {
  CPINFO info;
  return GetCPInfo(CP_ACP, &info) && info.MaxCharSize > 1;
}

bool isLeadByte(uint8_t byte) { return IsDBCSLeadByte(byte) != 0; }

static DWORD boundedLength(const char* src, size_t destSize, bool* cut) {
  // Converts at most what fits in front of the terminator; the system calls take a DWORD.
  const size_t limit = destSize - 1 < 0x7FFFFFFF ? destSize - 1 : 0x7FFFFFFF;
  const size_t n = strnlen(src, limit + 1);
  *cut = n > limit;
  return static_cast<DWORD>(*cut ? limit : n);
}

// A cut may leave the first half of a double-byte character in front of the terminator,
// where a stepping reader would take the terminator for its second half.
static void dropSplitLeadByte(char* text, DWORD length) {
  DWORD i = 0;
  while (i < length) {
    if (IsDBCSLeadByte(static_cast<BYTE>(text[i]))) {
      if (i + 1 >= length) {
        text[i] = 0;
        return;
      }
      i += 2;
    } else {
      ++i;
    }
  }
}

void oemToAnsi(const char* src, char* dest, size_t destSize) {
  if (destSize == 0) return;
  bool cut;
  const DWORD n = boundedLength(src, destSize, &cut);
  OemToCharBuffA(src, dest, n);  // converts in place when dest == src
  dest[n] = 0;
  if (cut) dropSplitLeadByte(dest, n);
}

void ansiToOem(const char* src, char* dest, size_t destSize) {
  if (destSize == 0) return;
  bool cut;
  const DWORD n = boundedLength(src, destSize, &cut);
  CharToOemBuffA(src, dest, n);
  dest[n] = 0;
}

uint8_t upperAnsiByte(uint8_t byte) {
  if (byte == 0) return 0;
  // A pointer argument whose high word is zero carries one character to convert.
  const ULONG_PTR converted =
      reinterpret_cast<ULONG_PTR>(CharUpperA(reinterpret_cast<LPSTR>(static_cast<ULONG_PTR>(byte))));
  return static_cast<uint8_t>(converted & 0xFF);
}

static int clampToInt(size_t size) { return size > INT_MAX ? INT_MAX : static_cast<int>(size); }

bool wideToAnsi(const wchar16* src, char* dest, size_t destSize) {
  if (destSize == 0) return false;
  // Without this flag the system substitutes look-alikes (a fullwidth solidus becomes a
  // real "/", a fullwidth colon a ":"), which would let a name from an archive gain path
  // separators after it was checked. A UTF-8 code page refuses the flag and needs none.
  const DWORD flags = GetACP() == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
  if (WideCharToMultiByte(CP_ACP, flags, asWin(src), -1, dest, clampToInt(destSize), nullptr,
                          nullptr))
    return true;
  dest[0] = 0;  // a refused conversion may have left a part without its terminator
  return false;
}

bool ansiToWide(const char* src, wchar16* dest, size_t destUnits) {
  if (destUnits == 0) return false;
  if (MultiByteToWideChar(CP_ACP, 0, src, -1, asWin(dest), clampToInt(destUnits))) return true;
  dest[0] = 0;
  return false;
}

bool sameTextNoCase(const char* a, const char* b, int n) {
  // With a count the system compares exactly that many bytes, terminators included, so
  // the count is cut at each text's end.
  const int lengthA = n < 0 ? -1 : static_cast<int>(strnlen(a, static_cast<size_t>(n)));
  const int lengthB = n < 0 ? -1 : static_cast<int>(strnlen(b, static_cast<size_t>(n)));
  return CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE | SORT_STRINGSORT, a, lengthA, b,
                        lengthB) == CSTR_EQUAL;
}

int loadStringResource(int id, char* out, int outSize) {
  // The table is stored in blocks of sixteen ids; without the block there is no table.
  HMODULE module = GetModuleHandleA(nullptr);
  if (FindResourceA(module, MAKEINTRESOURCEA(id / 16 + 1), MAKEINTRESOURCEA(6)) == nullptr)
    return -1;
  out[0] = 0;
  return LoadStringA(module, static_cast<UINT>(id), out, outSize);
}

}  // namespace plat
