// Recognising HTML and turning plain text into HTML.
#include "ui/HtmlMarkup.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

const char kHtmlStyleBlock[] = "<style>body{font-family:\"Arial\";font-size:12;}</style>";

namespace {

constexpr size_t kClosingTagReach = 18;  // a closing tag's ">" lies within this many

bool isLineBreakPair(const char* p) { return p[0] == '\r' && p[1] == '\n'; }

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
  size_t used = sizeof kHtmlStyleBlock - 1;
  memcpy(buffer, kHtmlStyleBlock, used);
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
