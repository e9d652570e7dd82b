// Text on POSIX: the ANSI code page is UTF-8, the OEM code page of archive names is CP437,
// wide text is UTF-16. Case-insensitive comparison folds code points under a UTF-8 locale.
#include <locale.h>
#include <stdlib.h>
#include <string.h>
#include <wctype.h>

#include "platform/Platform.h"
#include "platform/posix/PosixCommon.h"

namespace plat {
namespace {

// CP437 bytes 0x80 to 0xFF as Unicode code points, sixteen to a row.
const uint16_t kCp437High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Writes the UTF-8 form of cp into dest if room bytes suffice; returns the byte count or 0.
size_t putUtf8(uint32_t cp, char* dest, size_t room) {
  unsigned char buf[4];
  size_t n;
  if (cp < 0x80) {
    buf[0] = static_cast<unsigned char>(cp);
    n = 1;
  } else if (cp < 0x800) {
    buf[0] = static_cast<unsigned char>(0xC0 | (cp >> 6));
    buf[1] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
    n = 2;
  } else if (cp < 0x10000) {
    buf[0] = static_cast<unsigned char>(0xE0 | (cp >> 12));
    buf[1] = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
    buf[2] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
    n = 3;
  } else {
    buf[0] = static_cast<unsigned char>(0xF0 | (cp >> 18));
    buf[1] = static_cast<unsigned char>(0x80 | ((cp >> 12) & 0x3F));
    buf[2] = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
    buf[3] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
    n = 4;
  }
  if (n > room) return 0;
  memcpy(dest, buf, n);
  return n;
}

uint8_t cp437FromCodePoint(int32_t cp) {
  if (cp >= 0 && cp < 0x80) return static_cast<uint8_t>(cp);
  for (int i = 0; i < 128; i++)
    if (kCp437High[i] == cp) return static_cast<uint8_t>(0x80 + i);
  return '?';
}

// The locale whose case tables fold names; C.UTF-8 knows every Unicode letter.
locale_t foldingLocale() {
  static bool made = false;
  static locale_t loc = static_cast<locale_t>(0);
  if (!made) {
    made = true;
    const char* const candidates[] = {"C.UTF-8", "C.utf8", "en_US.UTF-8", ""};
    for (const char* name : candidates) {
      loc = newlocale(LC_CTYPE_MASK, name, static_cast<locale_t>(0));
      if (loc != static_cast<locale_t>(0)) break;
    }
  }
  return loc;
}

int32_t foldCase(int32_t cp) {
  if (cp < 0) return cp;  // malformed bytes compare as themselves
  locale_t loc = foldingLocale();
  if (loc == static_cast<locale_t>(0))
    return static_cast<int32_t>(towlower(towupper(static_cast<wint_t>(cp))));
  return static_cast<int32_t>(towlower_l(towupper_l(static_cast<wint_t>(cp), loc), loc));
}

}  // namespace

namespace posix {

int32_t nextCodePoint(const unsigned char** p) {
  const unsigned char* s = *p;
  unsigned char c = s[0];
  int32_t bad = -1 - static_cast<int32_t>(c);
  *p = s + 1;
  if (c < 0x80) return c;
  int extra;
  int32_t cp, minimum;
  if ((c & 0xE0) == 0xC0) {
    extra = 1, cp = c & 0x1F, minimum = 0x80;
  } else if ((c & 0xF0) == 0xE0) {
    extra = 2, cp = c & 0x0F, minimum = 0x800;
  } else if ((c & 0xF8) == 0xF0) {
    extra = 3, cp = c & 0x07, minimum = 0x10000;
  } else {
    return bad;
  }
  for (int i = 1; i <= extra; i++) {
    if ((s[i] & 0xC0) != 0x80) return bad;  // also stops at the terminator
    cp = (cp << 6) | (s[i] & 0x3F);
  }
  if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return bad;
  *p = s + 1 + extra;
  return cp;
}

bool utf16ToUtf8(const wchar16* src, char* dest, size_t destSize) {
  if (destSize == 0) return false;
  size_t out = 0;
  bool fits = true;
  for (size_t i = 0; src != nullptr && src[i] != 0; i++) {
    uint32_t cp = src[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && src[i + 1] >= 0xDC00 && src[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (src[i + 1] - 0xDC00);
      i++;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = '?';
    }
    size_t n = putUtf8(cp, dest + out, destSize - 1 - out);
    if (n == 0) {
      fits = false;
      break;
    }
    out += n;
  }
  dest[out] = 0;
  return fits;
}

bool utf8ToUtf16(const char* src, wchar16* dest, size_t destUnits) {
  if (destUnits == 0) return false;
  size_t out = 0;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(src != nullptr ? src : "");
  while (*p != 0) {
    int32_t cp = nextCodePoint(&p);
    if (cp < 0) cp = 0xFFFD;
    size_t need = cp > 0xFFFF ? 2 : 1;
    if (destUnits - 1 - out < need) {
      dest[out] = 0;
      return false;
    }
    if (need == 2) {
      dest[out++] = static_cast<wchar16>(0xD800 + ((cp - 0x10000) >> 10));
      dest[out++] = static_cast<wchar16>(0xDC00 + (cp & 0x3FF));
    } else {
      dest[out++] = static_cast<wchar16>(cp);
    }
  }
  dest[out] = 0;
  return true;
}

}  // namespace posix

bool isDoubleByteCodePage() { return false; }
bool isLeadByte(uint8_t) { return false; }

void oemToAnsi(const char* src, char* dest, size_t destSize) {
  if (destSize == 0) return;
  // Each OEM byte gives at least one output byte, so only the first destSize - 1 source
  // bytes can matter; copying them first makes dest == src safe.
  size_t srcLen = strnlen(src, destSize - 1);
  char stackCopy[kNameSize];
  char* copy = srcLen < sizeof stackCopy ? stackCopy : static_cast<char*>(malloc(srcLen + 1));
  if (copy == nullptr) {
    dest[0] = 0;
    return;
  }
  memcpy(copy, src, srcLen);
  size_t out = 0;
  for (size_t i = 0; i < srcLen; i++) {
    uint8_t c = static_cast<uint8_t>(copy[i]);
    uint32_t cp = c < 0x80 ? c : kCp437High[c - 0x80];
    size_t n = putUtf8(cp, dest + out, destSize - 1 - out);
    if (n == 0) break;
    out += n;
  }
  dest[out] = 0;
  if (copy != stackCopy) free(copy);
}

void ansiToOem(const char* src, char* dest, size_t destSize) {
  if (destSize == 0) return;
  // Never longer than the source, so converting in place reads ahead of what it writes.
  const unsigned char* p = reinterpret_cast<const unsigned char*>(src);
  size_t out = 0;
  while (*p != 0 && out + 1 < destSize) {
    int32_t cp = posix::nextCodePoint(&p);
    dest[out++] = static_cast<char>(cp437FromCodePoint(cp));
  }
  dest[out] = 0;
}

uint8_t upperAnsiByte(uint8_t byte) {
  return byte >= 'a' && byte <= 'z' ? static_cast<uint8_t>(byte - 'a' + 'A') : byte;
}

bool wideToAnsi(const wchar16* src, char* dest, size_t destSize) {
  return posix::utf16ToUtf8(src, dest, destSize);
}

bool ansiToWide(const char* src, wchar16* dest, size_t destUnits) {
  return posix::utf8ToUtf16(src, dest, destUnits);
}

bool sameTextNoCase(const char* a, const char* b, int n) {
  const unsigned char* pa = reinterpret_cast<const unsigned char*>(a);
  const unsigned char* pb = reinterpret_cast<const unsigned char*>(b);
  for (int left = n; n < 0 || left > 0; left--) {
    bool endA = *pa == 0, endB = *pb == 0;
    if (endA || endB) return endA && endB;
    if (foldCase(posix::nextCodePoint(&pa)) != foldCase(posix::nextCodePoint(&pb))) return false;
  }
  return true;
}

int loadStringResource(int, char*, int) { return -1; }  // no resources: the built-in table

}  // namespace plat
