// Conversions between the plain-text and HTML forms of the texts shown in the comment
// area and the licence area. Portable: the browser view and both front ends' plain-text
// fallback use them. Input is untrusted archive text; every write is bounded.
#pragma once

#include "base/Types.h"

// True when some "<" is directly followed by "/" and a ">" comes within the next 18
// characters (third to twentieth from the "<"): a closing tag marks a text as HTML.
bool LooksLikeHtml(const char* text);

// Room PlainTextToHtml needs for a text of this length.
size_t HtmlWorkSize(size_t length);

// Rewrites the zero-terminated text in buffer as HTML: the style block in front, runs of
// two or more line breaks as one "<br>" per extra break, the second and later blanks of a
// run as "&nbsp;". False (buffer unchanged) when capacity is below HtmlWorkSize.
bool PlainTextToHtml(char* buffer, size_t capacity);

// Readable plain text of an HTML text: tags removed ("</p>" gives an empty line, "<br>" a
// line break, style blocks vanish), entities dropped, blanks and line ends collapsed.
// A new text released with free(), or null when memory is short.
char* HtmlToPlainText(const char* html);

// What the plain-text view shows for a text that may be HTML or plain text: plain text is
// first made HTML, then everything is made readable. A new text released with free(), or
// null when memory is short.
char* DisplayTextOf(const char* text);
