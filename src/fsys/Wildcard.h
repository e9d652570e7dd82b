// Wildcard matching of file masks against archive entry names ('*' any run of
// characters, '?' one character), and the name comparisons it rests on.
// Entries whose name part begins with the reserved prefix "__vok_" are never selected by
// a mask with wildcards in its name part.
#pragma once

#include "base/Types.h"

// Mode of matchMask: the low 16 bits select the path rule, the top bit case-sensitivity.
constexpr uint32_t kMatchNames = 4;  // name parts compared, a folder mask selects its contents
constexpr uint32_t kMatchCaseSensitive = 0x80000000u;

bool matchMask(const char* mask, const char* name, uint32_t mode);
bool wildMatch(const char* mask, const char* name, bool caseSensitive);
// wildMatch that also reports its steps (mask characters and star positions tried): the
// work a hostile mask costs, for tests to bound.
bool wildMatchCounted(const char* mask, const char* name, bool caseSensitive, uint64_t* steps);
// Whole texts equal (bytes, or the locale's case-insensitive comparison).
bool namesEqual(const char* a, const char* b, bool caseSensitive);
// The first n characters of a and b equal; a text shorter than n must match the other
// one's length as well.
bool prefixEqual(const char* a, int n, const char* b, bool caseSensitive);
