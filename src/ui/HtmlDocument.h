// The document the browser view loads for a comment or licence text: plain text made
// HTML, wrapped in "<html>" with a head that declares UTF-8, and converted from the ANSI
// code page to UTF-8 behind a byte-order mark. Portable; the browser host feeds the bytes
// to the control as a stream.
#pragma once

#include "base/Types.h"

// ANSI text to UTF-8: a new zero-terminated text released with free(), or null when the
// conversion fails or memory is short.
typedef char* (*AnsiToUtf8Fn)(const char* ansi);

// Through the platform's ANSI code page.
char* AnsiToUtf8(const char* ansi);

struct HtmlDocumentBytes {
  char* data = nullptr;  // released with free()
  size_t size = 0;
};

// Builds the document for text. Without utf8 (the oldest systems) there is no head and
// the ANSI text is kept. When the conversion fails the ANSI document is kept and its
// declared charset spoilt ("_tf-8"), so the browser guesses instead of misreading it.
// False when memory is short.
bool BuildHtmlDocument(const char* text, bool utf8, HtmlDocumentBytes* document,
                       AnsiToUtf8Fn convert = AnsiToUtf8);
