// Readable plain text of an HTML text, for wherever no browser shows it: the dialogs'
// edit controls when the browser control is missing, and the terminal. Portable; input is
// untrusted archive text, every write is bounded.
//
// Tags are removed. Line structure survives: "</p>" and the end of a heading give an
// empty line, "<br>" (also written "<br/>") a line break; paragraphs, headings, list
// items, divisions and the end of a list start on a fresh line, and each list item gets a
// "- " in front. Style blocks vanish. The common entities are translated (&amp; &lt; &gt;
// &quot; &apos; &nbsp; and numeric ones of printable ASCII), other entities are dropped;
// an "&" that does not start an entity stays. Blanks and the line ends of the source
// collapse to one blank, and a line does not start with a blank.
#pragma once

#include "base/Types.h"

// Bytes that mark bold text (bold tags, strong tags and headings) in the result of
// HtmlToMarkedText. The same bytes in the input are shown as "?".
constexpr char kBoldOn = '\x01';
constexpr char kBoldOff = '\x02';

// A new text released with free(), or null when memory is short. A text that does not
// look like HTML keeps its line ends and entities; tags and blank runs go as above.
char* HtmlToPlainText(const char* html);

// As HtmlToPlainText, with kBoldOn and kBoldOff around bold text. Every kBoldOn is
// followed by its kBoldOff.
char* HtmlToMarkedText(const char* html);

// What the plain-text view shows for a text that may be HTML or plain text: plain text is
// first made HTML (so it reads as it would in the browser), then made readable. A new
// text released with free(), or null when memory is short.
char* DisplayTextOf(const char* text);
// DisplayTextOf with the bold marks of HtmlToMarkedText.
char* MarkedDisplayTextOf(const char* text);
