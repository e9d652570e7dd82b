// The one bounded copy of narrow text into a fixed buffer.
#pragma once

#include <stddef.h>
#include <stdint.h>

// Copies src into dest (destSize bytes) as a terminated text: up to src's terminator or
// count bytes, whichever comes first, cut to destSize - 1 bytes. src may overlap dest
// and need not be terminated within count. Returns true when nothing was cut; with
// destSize 0 nothing is written and the result is false.
bool copyText(char* dest, size_t destSize, const char* src, size_t count = SIZE_MAX);
