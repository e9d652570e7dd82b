// Recognising HTML texts and turning plain text into HTML, for the comment and licence
// areas. Portable: the browser view and both front ends' plain-text fallback use them.
// Input is untrusted archive text; every write is bounded.
#pragma once

#include "base/Types.h"

// The style block every plain text turned into HTML starts with.
extern const char kHtmlStyleBlock[];

// True when some "<" is directly followed by "/" and a ">" comes within the next 18
// characters (third to twentieth from the "<"): a closing tag marks a text as HTML.
bool LooksLikeHtml(const char* text);

// Room PlainTextToHtml needs for a text of this length (SIZE_MAX when it cannot be had).
size_t HtmlWorkSize(size_t length);

// Rewrites the zero-terminated text in buffer as HTML: the style block in front, runs of
// two or more line breaks as one "<br>" per extra break, the second and later blanks of a
// run as "&nbsp;". False (buffer unchanged) when capacity is below HtmlWorkSize.
bool PlainTextToHtml(char* buffer, size_t capacity);
