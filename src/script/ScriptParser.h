// Reading the installer script: lines split at their first "=" into a keyword and a value
// (with environment references expanded), values split into comma-separated fields with
// double-quote quoting, and text blocks between "{" and "}" lines. The script is archive
// text and untrusted: every copy is bounded by the buffer sizes below.
#pragma once

#include "base/Types.h"

// Keyword, value and field buffers hold this many bytes, terminator included.
constexpr size_t kScriptBufferSize = 4096;
// A text block holds at most this many bytes, terminator included.
constexpr size_t kTextBlockSize = 65536;

// Reads one line at pos into keyword (kScriptBufferSize bytes). With a value buffer, the
// first "=" splits the line: keyword before it, value after it (expanded); *hasValue says
// whether there was one. Without a value buffer "=" is an ordinary character. Nothing is
// trimmed. Returns the start of the next line, or null when pos is null or at the end.
const char* ReadScriptLine(const char* pos, char* keyword, char* value, bool* hasValue);

// Copies the field at pos into field (kScriptBufferSize bytes, always terminated) and
// returns the start of the next field, or null when there was none.
const char* SplitField(const char* pos, char* field);

// The block of lines from pos on: "{" lines before any text are skipped, a "}" line or the
// end of the script ends it; each line gets its trailing blanks removed and "\r\n" added.
// A new text released with free().
char* ReadTextBlock(const char* pos);
