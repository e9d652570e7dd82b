// Encoder of the compressed Unicode part of a name field: the UTF-16 name expressed
// against the OEM name stored before it, with the smallest output it can find.
#pragma once

#include <string>

#include "Bytes.h"

namespace vokpack {

// Returns the bytes that follow "OEM name, zero byte" in the name field. The reader
// decodes them with the OEM name as the base text; units are reproduced exactly.
//
// Layout: one high byte, then groups of one flags byte and up to four operations, the
// top two bits of the flags byte first:
//   0  one byte: a unit below 0x100
//   1  one byte: the low byte of a unit whose high byte is the high byte
//   2  two bytes, low first: any unit
//   3  a length byte L; L below 0x80 copies L + 2 base bytes as units; with 0x80 set a
//      correction byte C follows and (L & 0x7F) + 2 units are (base + C) mod 256 plus
//      the high byte times 256
Bytes encodeUnicodePart(const Bytes& oemName, const std::u16string& name);

}  // namespace vokpack
