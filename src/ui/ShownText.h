// Names and texts from the archive as a terminal shows them and a log keeps them: every
// control character becomes a visible escape (\n, \r, \t, \xHH), so that a name can
// neither send the terminal a control sequence (clear the screen, set the title or the
// clipboard) nor forge a line of its own. Where names are UTF-8 (POSIX) the 8-bit
// controls U+0080 to U+009F become \u00HH and a byte that starts no character \xHH; in
// an ANSI code page (Windows) bytes from 0x80 on are characters and stay.
#pragma once

#include <stdarg.h>
#include <stddef.h>

enum EscapeMode {
  kEscapeLine,      // one line: line ends and tabs are escaped too
  kEscapeDocument,  // a text of lines (a licence): LF, tab and a CR LF line end stay
};

// The escaped text into out (outSize bytes, always terminated; cut before an escape that
// would not fit). Returns its length. out must not overlap text.
size_t EscapeControls(const char* text, char* out, size_t outSize, EscapeMode mode);

// Formats like vsnprintf (the conversions of the message texts: flags, width and
// precision, "*" too, the length modifiers h, l, ll, z; d i u x X o c s p %), with the
// text of every %s argument escaped as one line. The format's own line breaks stay.
void FormatShown(char* out, size_t outSize, const char* format, va_list args);
