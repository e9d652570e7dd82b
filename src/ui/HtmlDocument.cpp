// The browser view's document (the header says what it holds).
#include "ui/HtmlDocument.h"

#include <stdlib.h>
#include <string.h>

#include "fsys/Encoding.h"
#include "ui/HtmlMarkup.h"

namespace {

const char kDocumentStart[] = "<html>";
const char kDocumentEnd[] = "</html>";
const char kHeadStart[] = "<head><meta http-equiv=\"content-type\" content=\"text/html; charset=";
const char kHeadEnd[] = "utf-8\"></head>";
const char kByteOrderMark[] = "\xEF\xBB\xBF";

bool startsHtmlTag(const char* text) {
  static const char kTag[] = "<html>";
  for (size_t i = 0; kTag[i]; ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kTag[i]) return false;
  }
  return true;
}

void append(char* buffer, size_t* used, const char* text) {
  const size_t n = strlen(text);
  memcpy(buffer + *used, text, n + 1);
  *used += n;
}

// "<html>", the head, the text (after its own "<html>" when it starts with one, else
// whole and closed by "</html>"); for a plain text all of it made HTML.
char* buildAnsiDocument(const char* text, bool head) {
  const size_t length = strlen(text);
  const size_t raw = sizeof kDocumentStart + sizeof kHeadStart + sizeof kHeadEnd + length +
                     sizeof kDocumentEnd;
  if (length > SIZE_MAX / 8) return nullptr;
  const size_t capacity = HtmlWorkSize(raw);
  char* document = static_cast<char*>(malloc(capacity));
  if (document == nullptr) return nullptr;
  size_t used = 0;
  document[0] = 0;
  append(document, &used, kDocumentStart);
  if (head) {
    append(document, &used, kHeadStart);
    append(document, &used, kHeadEnd);
  }
  const char* body = text;
  while (*body == ' ') ++body;
  if (startsHtmlTag(body)) {
    append(document, &used, body + 6);
  } else {
    append(document, &used, text);
    append(document, &used, kDocumentEnd);
  }
  if (!LooksLikeHtml(text)) PlainTextToHtml(document, capacity);
  return document;
}

}  // namespace

char* AnsiToUtf8(const char* ansi) {
  const size_t length = strlen(ansi);
  if (length > SIZE_MAX / 8) return nullptr;
  // One ANSI byte gives at most one UTF-16 unit, and one unit at most three UTF-8 bytes.
  wchar16* wide = static_cast<wchar16*>(malloc((length + 1) * sizeof(wchar16)));
  char* utf8 = static_cast<char*>(malloc(3 * length + 1));
  const bool done = wide != nullptr && utf8 != nullptr && ansiToWide(ansi, wide, length + 1) &&
                    wideToUtf8(wide, utf8, 3 * length + 1);
  free(wide);
  if (done) return utf8;
  free(utf8);
  return nullptr;
}

bool BuildHtmlDocument(const char* text, bool utf8, HtmlDocumentBytes* document,
                       AnsiToUtf8Fn convert) {
  char* ansi = buildAnsiDocument(text, utf8);
  if (ansi == nullptr) return false;
  if (!utf8) {
    document->data = ansi;
    document->size = strlen(ansi);
    return true;
  }
  char* converted = convert(ansi);
  if (converted == nullptr) {
    // The head is the same in both forms of the document; only the style block of a
    // plain text stands in front of it.
    char* charset = strstr(ansi, kHeadStart) + sizeof kHeadStart - 1;
    *charset = '_';
    document->data = ansi;
    document->size = strlen(ansi);
    return true;
  }
  free(ansi);
  const size_t length = strlen(converted);
  char* marked = static_cast<char*>(malloc(length + 3 + 1));
  if (marked == nullptr) {
    free(converted);
    return false;
  }
  memcpy(marked, kByteOrderMark, 3);
  memcpy(marked + 3, converted, length + 1);
  free(converted);
  document->data = marked;
  document->size = length + 3;
  return true;
}
