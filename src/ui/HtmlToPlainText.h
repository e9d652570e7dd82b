// Readable plain text of an HTML text, for wherever no browser shows it: the dialogs'
// edit controls when the browser control is missing, and the terminal. Portable; input is
// untrusted archive text, every write is bounded.
//
// Tags are removed. Line structure survives: "</p>" and the end of a heading give an
// empty line, "<br>" (also written "<br/>") a line break; paragraphs, headings, list
// items, divisions and the end of a list start on a fresh line, and each list item gets a
// "- " in front. A link's address follows its text in brackets (unless the text is the
// address). Style blocks vanish. Entities are translated: the markup's own (&amp; &lt;
// &gt; &quot; &apos; &nbsp;), common named ones (&mdash; &copy; &euro; &auml; ...) and
// numeric ones, into the system's code page, or a readable ASCII stand-in ("--", "(c)")
// where it lacks the character; unknown names are dropped, and an "&" that does not
// start an entity stays. In HTML, blanks and the line ends of the source collapse to one
// blank and a line does not start with a blank; a text that is not HTML keeps its line
// ends, blanks and entities as written.
#pragma once

#include "base/Types.h"

// Bytes that mark bold text (bold tags, strong tags and headings) in the result of
// HtmlToMarkedText. The same bytes in the input are shown as "?".
constexpr char kBoldOn = '\x01';
constexpr char kBoldOff = '\x02';

// A new text released with free(), or null when memory is short.
char* HtmlToPlainText(const char* html);

// As HtmlToPlainText, with kBoldOn and kBoldOff around bold text. Every kBoldOn is
// followed by its kBoldOff.
char* HtmlToMarkedText(const char* html);

// What the plain-text view shows for a text that may be HTML or plain text: HTML made
// readable, plain text as written. A new text released with free(), or null when memory
// is short.
char* DisplayTextOf(const char* text);
// DisplayTextOf with the bold marks of HtmlToMarkedText.
char* MarkedDisplayTextOf(const char* text);
