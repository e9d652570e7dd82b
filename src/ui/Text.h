// User-interface texts by string-table id, and the message window's two entry points.
#pragma once

#include <stdarg.h>

#include "base/Types.h"

// The ids of the string table, by name. A text is asked for by its name only: a bare
// number does not convert to a TextId.
enum TextId : int {
#define VOK_TEXT(id, name, text) kText##name = id,
#define VOK_TEXT_ID(id, name) kText##name = id,
#include "ui/StringTable.def"
#undef VOK_TEXT
#undef VOK_TEXT_ID
};

// The English text of an id from the built-in table, or "" when the table lacks it.
const char* BuiltinText(TextId id);

// The text of an id from the program's string table with its override applied, at most
// 255 characters. The result lives in one of eight buffers used in turn, so it stays valid
// for the next seven calls only.
const char* LoadText(TextId id);

// Message window lines. The format comes from the string table; arguments carry names,
// whose control characters are shown escaped (ShownText.h). A line that comes out empty
// (a text without wording) is neither shown nor counted. WriteError counts every line in
// errorMessageCount; with a null format it only counts.
void WriteInfo(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
void WriteError(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
void WriteErrorV(const char* format, va_list args);
