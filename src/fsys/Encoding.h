// Text in its four forms (OEM and ANSI code pages, UTF-16, UTF-8): the conversions between
// them, the lead-byte table every narrow name walk steps with, the case-insensitive name
// comparison, and the small UTF-16 string operations. Conversions that need the code pages
// go through the platform layer; UTF-8 decoding is our own.
#pragma once

#include "base/Types.h"

// Lead-byte flags of the ANSI code page. Consulted only when doubleByteCodePage is set,
// so stray flags of a single-byte code page never change how a name is walked.
struct LeadByteTable {
  bool lead[256];
  bool doubleByteCodePage;
};

// Fills the process-wide table from the platform; done once at start, before any name.
void buildLeadByteTable();
// Replaces the process-wide table (tests simulate double-byte code pages with it).
void setLeadByteTable(const LeadByteTable& table);
const LeadByteTable& currentLeadByteTable();

inline bool isLeadByteChar(uint8_t byte);

// ---- Double-byte stepping --------------------------------------------------------------
// A lead byte and the byte after it form one character; a lead byte right before the
// terminator counts as a one-byte character, so stepping never passes the terminator.

const char* nextChar(const char* p);
inline char* nextChar(char* p) { return const_cast<char*>(nextChar(static_cast<const char*>(p))); }
// First / last position of byte c as a whole character (trail bytes are never found).
const char* findChar(const char* name, char c);
const char* findLastChar(const char* name, char c);
inline char* findChar(char* name, char c) {
  return const_cast<char*>(findChar(static_cast<const char*>(name), c));
}
inline char* findLastChar(char* name, char c) {
  return const_cast<char*>(findLastChar(static_cast<const char*>(name), c));
}

// ---- Code pages ------------------------------------------------------------------------

// OEM <-> ANSI of zero-terminated text; dest may equal src and holds destSize bytes.
void oemToAnsi(const char* src, char* dest, size_t destSize);
void ansiToOem(const char* src, char* dest, size_t destSize);
// The ANSI form in one shared kNameSize buffer, valid until the next call.
const char* oemToAnsiShared(const char* src);
// One OEM byte, upper-cased through the ANSI code page.
uint8_t upperOemChar(uint8_t c);
// Whole text with its terminator; false when it does not fit or the system refuses.
// Characters the code page lacks become "?".
bool wideToAnsi(const wchar16* src, char* dest, size_t destSize);
bool ansiToWide(const char* src, wchar16* dest, size_t destUnits);

// UTF-8 to UTF-16. Writes at most destUnits - 1 units and always a terminator. The first
// malformed sequence (missing or lone continuation byte, byte 0xF8 or above, code point
// above 0x10FFFF) or a unit that does not fit ends the conversion there; overlong forms
// are decoded as they stand. True when the whole source was converted.
bool utf8ToWide(const char* src, wchar16* dest, size_t destUnits);
// UTF-16 to UTF-8: at most destSize - 1 bytes and always a terminator; a lone surrogate
// becomes "?". True when the whole source fitted.
bool wideToUtf8(const wchar16* src, char* dest, size_t destSize);

// Little-endian archive bytes <-> UTF-16 units; count is in units (2 * count bytes).
void bytesToUnits(const uint8_t* bytes, wchar16* dest, size_t count);
void unitsToBytes(const wchar16* units, uint8_t* dest, size_t count);

// ---- Comparison and classification -----------------------------------------------------

// Locale-aware, case-insensitive equality of whole texts / of the first n characters.
bool sameTextNoCase(const char* a, const char* b);
bool samePrefixNoCase(const char* a, const char* b, int n);

// Every character between 0x20 and 0x7F.
bool isPlainAscii(const char* text);
bool isPlainAscii(const wchar16* text);

// ---- UTF-16 strings --------------------------------------------------------------------

size_t wideLength(const wchar16* s);
// Bounded copy / append: dest holds destUnits units and is always terminated.
void wideCopy(wchar16* dest, const wchar16* src, size_t destUnits);
void wideAppend(wchar16* dest, const wchar16* src, size_t destUnits);
// Copies at most n units of src and terminates: dest must hold n + 1 units.
void wideCopyN(wchar16* dest, const wchar16* src, size_t n);
// First / last position of a unit, first unit that belongs to set; null when none.
const wchar16* wideFind(const wchar16* s, wchar16 unit);
const wchar16* wideFindLast(const wchar16* s, wchar16 unit);
const wchar16* wideFindAny(const wchar16* s, const wchar16* set);
inline wchar16* wideFind(wchar16* s, wchar16 unit) {
  return const_cast<wchar16*>(wideFind(static_cast<const wchar16*>(s), unit));
}
inline wchar16* wideFindLast(wchar16* s, wchar16 unit) {
  return const_cast<wchar16*>(wideFindLast(static_cast<const wchar16*>(s), unit));
}
// Decimal value of the leading digits '0' to '9' (0 when none; wraps on overflow).
uint32_t wideToNumber(const wchar16* s);

// ---- Inline stepping helpers -----------------------------------------------------------

namespace encoding_detail {
extern LeadByteTable activeTable;
}

inline bool isLeadByteChar(uint8_t byte) {
  return encoding_detail::activeTable.doubleByteCodePage && encoding_detail::activeTable.lead[byte];
}
