// Text encodings: lead-byte table and stepping, code-page conversions through the
// platform, the UTF-8 decoder of archive names, and UTF-16 string helpers.
#include "fsys/Encoding.h"

#include <string.h>

#include "platform/Platform.h"

namespace encoding_detail {
LeadByteTable activeTable = {};
}
using encoding_detail::activeTable;

void buildLeadByteTable() {
  activeTable.doubleByteCodePage = plat::isDoubleByteCodePage();
  for (int c = 0; c < 256; c++) activeTable.lead[c] = plat::isLeadByte(static_cast<uint8_t>(c));
}

void setLeadByteTable(const LeadByteTable& table) { activeTable = table; }

const LeadByteTable& currentLeadByteTable() { return activeTable; }

const char* nextChar(const char* p) {
  if (isLeadByteChar(static_cast<uint8_t>(*p)) && p[1] != 0) return p + 2;
  return p + 1;
}

const char* findChar(const char* name, char c) {
  for (const char* p = name; *p != 0; p = nextChar(p)) {
    if (*p == c) return p;
  }
  return nullptr;
}

const char* findLastChar(const char* name, char c) {
  const char* found = nullptr;
  for (const char* p = name; *p != 0; p = nextChar(p)) {
    if (*p == c) found = p;
  }
  return found;
}

void oemToAnsi(const char* src, char* dest, size_t destSize) { plat::oemToAnsi(src, dest, destSize); }

void ansiToOem(const char* src, char* dest, size_t destSize) { plat::ansiToOem(src, dest, destSize); }

const char* oemToAnsiShared(const char* src) {
  static char shared[kNameSize];
  plat::oemToAnsi(src, shared, sizeof(shared));
  return shared;
}

uint8_t upperOemChar(uint8_t c) {
  // The ANSI form of one OEM byte may take several bytes (UTF-8 on POSIX), hence buffers.
  const char oem[2] = {static_cast<char>(c), 0};
  char ansi[8];
  plat::oemToAnsi(oem, ansi, sizeof(ansi));
  for (char* p = ansi; *p != 0; p++) *p = static_cast<char>(plat::upperAnsiByte(static_cast<uint8_t>(*p)));
  char back[8];
  plat::ansiToOem(ansi, back, sizeof(back));
  return back[0] != 0 ? static_cast<uint8_t>(back[0]) : c;
}

bool wideToAnsi(const wchar16* src, char* dest, size_t destSize) {
  return plat::wideToAnsi(src, dest, destSize);
}

bool ansiToWide(const char* src, wchar16* dest, size_t destUnits) {
  return plat::ansiToWide(src, dest, destUnits);
}

namespace {

// Decodes one UTF-8 sequence at p into *code; returns its length, or 0 when malformed.
size_t decodeUtf8(const uint8_t* p, uint32_t* code) {
  const uint8_t lead = p[0];
  size_t trail;
  uint32_t value;
  if (lead < 0x80) {
    *code = lead;
    return 1;
  } else if ((lead & 0xE0) == 0xC0) {
    trail = 1;
    value = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    trail = 2;
    value = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    trail = 3;
    value = lead & 0x07;
  } else {
    return 0;  // a lone continuation byte or 0xF8 and above
  }
  for (size_t i = 1; i <= trail; i++) {
    if ((p[i] & 0xC0) != 0x80) return 0;  // also stops at the terminator
    value = (value << 6) | (p[i] & 0x3F);
  }
  *code = value;
  return trail + 1;
}

}  // namespace

bool utf8ToWide(const char* src, wchar16* dest, size_t destUnits) {
  if (destUnits == 0) return false;
  const uint8_t* p = reinterpret_cast<const uint8_t*>(src);
  const size_t room = destUnits - 1;
  size_t out = 0;
  bool complete = false;
  for (;;) {
    if (*p == 0) {
      complete = true;
      break;
    }
    uint32_t code;
    const size_t length = decodeUtf8(p, &code);
    if (length == 0 || code > 0x10FFFF) break;
    if (code <= 0xFFFF) {
      if (out + 1 > room) break;
      dest[out++] = static_cast<wchar16>(code);
    } else {
      if (out + 2 > room) break;
      dest[out++] = static_cast<wchar16>(((code - 0x10000) >> 10) + 0xD800);
      dest[out++] = static_cast<wchar16>((code & 0x3FF) + 0xDC00);
    }
    p += length;
  }
  dest[out] = 0;
  return complete;
}

bool wideToUtf8(const wchar16* src, char* dest, size_t destSize) {
  if (destSize == 0) return false;
  size_t out = 0;
  for (size_t i = 0; src[i] != 0; i++) {
    uint32_t code = src[i];
    const bool high = code >= 0xD800 && code <= 0xDBFF;
    if (high && src[i + 1] >= 0xDC00 && src[i + 1] <= 0xDFFF) {
      code = 0x10000 + ((code - 0xD800) << 10) + (src[++i] - 0xDC00);
    } else if (code >= 0xD800 && code <= 0xDFFF) {
      code = '?';
    }
    const size_t length = code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
    if (out + length > destSize - 1) {
      dest[out] = 0;
      return false;
    }
    if (length == 1) {
      dest[out++] = static_cast<char>(code);
      continue;
    }
    static const uint8_t kLeadMarks[] = {0, 0, 0xC0, 0xE0, 0xF0};
    for (size_t k = length - 1; k > 0; k--) {
      dest[out + k] = static_cast<char>(0x80 | (code & 0x3F));
      code >>= 6;
    }
    dest[out] = static_cast<char>(kLeadMarks[length] | code);
    out += length;
  }
  dest[out] = 0;
  return true;
}

void bytesToUnits(const uint8_t* bytes, wchar16* dest, size_t count) {
  for (size_t i = 0; i < count; i++) {
    dest[i] = static_cast<wchar16>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  }
}

void unitsToBytes(const wchar16* units, uint8_t* dest, size_t count) {
  for (size_t i = 0; i < count; i++) {
    dest[2 * i] = static_cast<uint8_t>(units[i] & 0xFF);
    dest[2 * i + 1] = static_cast<uint8_t>(units[i] >> 8);
  }
}

bool sameTextNoCase(const char* a, const char* b) { return plat::sameTextNoCase(a, b, -1); }

bool samePrefixNoCase(const char* a, const char* b, int n) {
  return plat::sameTextNoCase(a, b, n < 0 ? 0 : n);
}

bool isPlainAscii(const char* text) {
  for (const uint8_t* p = reinterpret_cast<const uint8_t*>(text); *p != 0; p++) {
    if (*p < 0x20 || *p > 0x7F) return false;
  }
  return true;
}

bool isPlainAscii(const wchar16* text) {
  for (const wchar16* p = text; *p != 0; p++) {
    if (*p < 0x20 || *p > 0x7F) return false;
  }
  return true;
}

size_t wideLength(const wchar16* s) {
  size_t n = 0;
  while (s[n] != 0) n++;
  return n;
}

void wideCopy(wchar16* dest, const wchar16* src, size_t destUnits) {
  if (destUnits == 0) return;
  size_t i = 0;
  for (; i + 1 < destUnits && src[i] != 0; i++) dest[i] = src[i];
  dest[i] = 0;
}

void wideAppend(wchar16* dest, const wchar16* src, size_t destUnits) {
  size_t used = 0;
  while (used < destUnits && dest[used] != 0) used++;
  if (used == destUnits) return;  // not terminated within its size: leave it alone
  wideCopy(dest + used, src, destUnits - used);
}

void wideCopyN(wchar16* dest, const wchar16* src, size_t n) {
  size_t i = 0;
  for (; i < n && src[i] != 0; i++) dest[i] = src[i];
  dest[i] = 0;
}

const wchar16* wideFind(const wchar16* s, wchar16 unit) {
  for (; *s != 0; s++) {
    if (*s == unit) return s;
  }
  return nullptr;
}

const wchar16* wideFindLast(const wchar16* s, wchar16 unit) {
  const wchar16* found = nullptr;
  for (; *s != 0; s++) {
    if (*s == unit) found = s;
  }
  return found;
}

const wchar16* wideFindAny(const wchar16* s, const wchar16* set) {
  for (; *s != 0; s++) {
    if (wideFind(set, *s) != nullptr) return s;
  }
  return nullptr;
}

uint32_t wideToNumber(const wchar16* s) {
  uint32_t value = 0;
  for (; *s >= u'0' && *s <= u'9'; s++) value = value * 10 + (*s - u'0');
  return value;
}
