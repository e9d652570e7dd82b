// Plain text to HTML and back, for the comment and licence areas.
#include "ui/CommentText.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

namespace {

const char kStyleBlock[] = "<style>body{font-family:\"Arial\";font-size:12;}</style>";
constexpr size_t kEntityReach = 19;    // an entity's ";" lies within this many characters
constexpr size_t kClosingTagReach = 18;  // a closing tag's ">" lies within this many

char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// prefix is lower case; the comparison stops at the end of text.
bool startsWithNoCase(const char* text, const char* prefix) {
  for (; *prefix; ++text, ++prefix)
    if (*text == 0 || lowerAscii(*text) != *prefix) return false;
  return true;
}

const char* findNoCase(const char* text, const char* needle) {
  for (; *text; ++text)
    if (startsWithNoCase(text, needle)) return text;
  return nullptr;
}

bool isLineBreakPair(const char* p) { return p[0] == '\r' && p[1] == '\n'; }

// Writes the line breaks a tag stands for and returns the position after the tag.
const char* consumeTag(const char* tag, char* out, size_t* used) {
  if (startsWithNoCase(tag, "</p>")) {
    memcpy(out + *used, "\r\n\r\n", 4);
    *used += 4;
  } else if (startsWithNoCase(tag, "<br>")) {
    memcpy(out + *used, "\r\n", 2);
    *used += 2;
  }
  if (startsWithNoCase(tag, "<style>")) {
    const char* end = findNoCase(tag + 7, "</style>");
    return end ? end + 8 : tag + strlen(tag);
  }
  const char* close = strchr(tag, '>');
  return close ? close + 1 : tag + strlen(tag);
}

// The ";" that ends an entity starting at amp, or null when there is none close enough.
const char* entityEnd(const char* amp) {
  for (size_t i = 1; i <= kEntityReach && amp[i]; ++i)
    if (amp[i] == ';') return amp + i;
  return nullptr;
}

}  // namespace

bool LooksLikeHtml(const char* text) {
  for (const char* p = text; *p; ++p) {
    if (p[0] != '<' || p[1] != '/') continue;
    for (size_t i = 2; i < 2 + kClosingTagReach && p[i]; ++i)
      if (p[i] == '>') return true;
  }
  return false;
}

size_t HtmlWorkSize(size_t length) {
  if (length > (SIZE_MAX - 256) / 6) return SIZE_MAX;
  return 6 * length + 256;
}

bool PlainTextToHtml(char* buffer, size_t capacity) {
  const size_t length = strlen(buffer);
  if (capacity < HtmlWorkSize(length)) return false;
  // The input moves to the far end of the buffer and the result grows from the front:
  // the result of i input characters takes at most the style block plus 6 * i bytes, so
  // with this capacity the writer never reaches input that is still unread.
  char* in = buffer + capacity - (length + 1);
  memmove(in, buffer, length + 1);
  size_t used = sizeof kStyleBlock - 1;
  memcpy(buffer, kStyleBlock, used);
  char previous = 0;
  while (*in) {
    if (isLineBreakPair(in) && isLineBreakPair(in + 2)) {
      in += 4;
      memcpy(buffer + used, "<br>", 4);
      used += 4;
      for (; isLineBreakPair(in); in += 2) {
        memcpy(buffer + used, "<br>", 4);
        used += 4;
      }
      previous = '\n';
      continue;
    }
    const char c = *in++;
    if (c == ' ' && previous == ' ') {
      memcpy(buffer + used, "&nbsp;", 6);
      used += 6;
    } else {
      buffer[used++] = c;
    }
    previous = c;
  }
  buffer[used] = 0;
  return true;
}

char* HtmlToPlainText(const char* html) {
  const size_t length = strlen(html);
  char* out = static_cast<char*>(malloc(length + 1));
  if (out == nullptr) return nullptr;
  const bool isHtml = LooksLikeHtml(html);
  // Nothing emitted is longer than what it replaces ("</p>" is four bytes and gives four),
  // so the result fits in length + 1 bytes.
  size_t used = 0;
  const char* p = html;
  while (*p) {
    const char c = *p;
    const bool endsWithBlank = used > 0 && out[used - 1] == ' ';
    if (c == '<') {
      p = consumeTag(p, out, &used);
      continue;
    }
    if (isHtml && (c == '\r' || c == '\n')) {
      if (used > 0 && !endsWithBlank) out[used++] = ' ';
      ++p;
      continue;
    }
    if (isHtml && c == '&') {
      if (const char* semicolon = entityEnd(p)) {
        p = semicolon + 1;
        continue;
      }
    }
    if (!(c == ' ' && endsWithBlank)) out[used++] = c;
    ++p;
  }
  out[used] = 0;
  return out;
}

char* DisplayTextOf(const char* text) {
  const size_t capacity = HtmlWorkSize(strlen(text));
  if (capacity == SIZE_MAX) return nullptr;
  char* work = static_cast<char*>(malloc(capacity));
  if (work == nullptr) return nullptr;
  strcpy(work, text);
  if (!LooksLikeHtml(work)) PlainTextToHtml(work, capacity);
  char* shown = HtmlToPlainText(work);
  free(work);
  return shown;
}
