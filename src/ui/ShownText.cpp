// Escaping of control characters in shown names and texts, and the message formatter that
// applies it to the names a message carries.
#include "ui/ShownText.h"

#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "base/Types.h"

namespace {

#ifdef _WIN32
constexpr bool kUtf8Names = false;
#else
constexpr bool kUtf8Names = true;
#endif

// Length of the UTF-8 sequence at p (2 to 4) when it is well formed, else 0.
size_t utf8Length(const unsigned char* p) {
  size_t n;
  uint32_t min;
  if (p[0] >= 0xC2 && p[0] <= 0xDF) n = 2, min = 0x80;
  else if (p[0] >= 0xE0 && p[0] <= 0xEF) n = 3, min = 0x800;
  else if (p[0] >= 0xF0 && p[0] <= 0xF4) n = 4, min = 0x10000;
  else return 0;
  uint32_t code = p[0] & (0x7F >> n);
  for (size_t i = 1; i < n; i++) {
    if ((p[i] & 0xC0) != 0x80) return 0;
    code = (code << 6) | (p[i] & 0x3F);
  }
  return code >= min && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF) ? n : 0;
}

enum Shown { kAsIs, kDropped, kEscaped };

// How the character at p is shown: as it is, not at all, or as the escape written to
// escape; *length receives the bytes it covers.
Shown escapeFor(const unsigned char* p, EscapeMode mode, char escape[8], size_t* length) {
  *length = 1;
  const unsigned char c = p[0];
  if (c == '\n' || c == '\t') {
    if (mode == kEscapeDocument) return kAsIs;
    snprintf(escape, 8, "\\%c", c == '\n' ? 'n' : 't');
    return kEscaped;
  }
  if (c == '\r') {
    // A CR LF line end of a document is its line end; a CR anywhere else moves the cursor.
    if (mode == kEscapeDocument && p[1] == '\n') return kDropped;
    snprintf(escape, 8, "\\r");
    return kEscaped;
  }
  if (c < 0x20 || c == 0x7F) {
    snprintf(escape, 8, "\\x%02x", c);
    return kEscaped;
  }
  if (c < 0x80 || !kUtf8Names) return kAsIs;
  const size_t n = utf8Length(p);
  if (n == 0) {
    snprintf(escape, 8, "\\x%02x", c);
    return kEscaped;
  }
  *length = n;
  if (n != 2 || c != 0xC2 || p[1] > 0x9F) return kAsIs;
  snprintf(escape, 8, "\\u%04x", p[1]);
  return kEscaped;
}

// One conversion of a format into out; the argument is taken from args.
int formatOne(char* out, size_t size, const char* fmt, char conversion, const char* length, va_list* args) {
  if (conversion == 's') {
    const char* text = va_arg(*args, const char*);
    char escaped[4 * kNameSize];
    EscapeControls(text != nullptr ? text : "(null)", escaped, sizeof escaped, kEscapeLine);
    return snprintf(out, size, fmt, escaped);
  }
  const bool isLong = strcmp(length, "l") == 0, isLongLong = strcmp(length, "ll") == 0;
  const bool isSize = strcmp(length, "z") == 0;
  switch (conversion) {
    case 'd':
    case 'i':
      if (isLongLong) return snprintf(out, size, fmt, va_arg(*args, long long));
      if (isLong) return snprintf(out, size, fmt, va_arg(*args, long));
      if (isSize) return snprintf(out, size, fmt, va_arg(*args, size_t));
      return snprintf(out, size, fmt, va_arg(*args, int));
    case 'u':
    case 'x':
    case 'X':
    case 'o':
      if (isLongLong) return snprintf(out, size, fmt, va_arg(*args, unsigned long long));
      if (isLong) return snprintf(out, size, fmt, va_arg(*args, unsigned long));
      if (isSize) return snprintf(out, size, fmt, va_arg(*args, size_t));
      return snprintf(out, size, fmt, va_arg(*args, unsigned));
    case 'c':
      return snprintf(out, size, fmt, va_arg(*args, int));
    case 'p':
      return snprintf(out, size, fmt, va_arg(*args, void*));
    default:
      return snprintf(out, size, "%%");
  }
}

}  // namespace

size_t EscapeControls(const char* text, char* out, size_t outSize, EscapeMode mode) {
  if (outSize == 0) return 0;
  size_t used = 0;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  while (*p != 0) {
    char escape[8];
    size_t length;
    const Shown shown = escapeFor(p, mode, escape, &length);
    const char* piece = shown == kEscaped ? escape : reinterpret_cast<const char*>(p);
    const size_t n = shown == kDropped ? 0 : shown == kEscaped ? strlen(escape) : length;
    if (used + n >= outSize) break;
    memcpy(out + used, piece, n);
    used += n;
    p += length;
  }
  out[used] = 0;
  return used;
}

void FormatShown(char* out, size_t outSize, const char* format, va_list args) {
  if (outSize == 0) return;
  size_t used = 0;
  out[0] = 0;
  va_list rest;
  va_copy(rest, args);
  for (const char* f = format; *f != 0 && used + 1 < outSize;) {
    if (*f != '%') {
      out[used++] = *f++;
      out[used] = 0;
      continue;
    }
    // The conversion: flags, width and precision (a "*" takes its number from the
    // arguments), length, letter; written out again with the numbers filled in.
    char fmt[48] = "%";
    size_t fmtLength = 1;
    for (f++; *f != 0 && strchr("-+ #0123456789.*", *f) != nullptr && fmtLength + 12 < sizeof fmt; f++) {
      if (*f == '*')
        fmtLength += static_cast<size_t>(snprintf(fmt + fmtLength, sizeof fmt - fmtLength, "%d", va_arg(rest, int)));
      else
        fmt[fmtLength++] = *f;
    }
    char length[3] = {};
    for (size_t n = 0; n < 2 && (*f == 'h' || *f == 'l' || *f == 'z'); n++) length[n] = fmt[fmtLength++] = *f++;
    const char conversion = *f;
    if (conversion == 0 || strchr("diouxXcsp%", conversion) == nullptr) break;  // not a format of ours
    fmt[fmtLength++] = *f++;
    fmt[fmtLength] = 0;
    const int n = formatOne(out + used, outSize - used, fmt, conversion, length, &rest);
    if (n < 0) break;
    used = used + static_cast<size_t>(n) < outSize ? used + static_cast<size_t>(n) : outSize - 1;
  }
  va_end(rest);
  out[used] = 0;
}
