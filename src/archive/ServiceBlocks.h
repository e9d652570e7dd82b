// The service blocks that carry more of the entry before them, as both the reader and the
// archive writer see them: "ACL" holds the entry's security descriptor in self-relative
// form, "STM" one of its named streams, the stream's name kept in the block's extraData as
// UTF-16 little-endian units. Everything here judges bytes that came from an archive (or,
// in the writer, from a user's file), so every check is bounded by the given size.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "base/Types.h"

constexpr char kServiceSecurity[] = "ACL";
constexpr char kServiceStream[] = "STM";

// ---- Security descriptors -------------------------------------------------------------
//
// Self-relative layout, little-endian:
//   offset 0  revision (1)   1  padding   2  control (16 bits, kSelfRelative set)
//          4  owner offset   8  group offset   12  SACL offset   16  DACL offset
// An offset of 0 means the part is absent; the others point inside the descriptor at
//   a SID:  revision (1), count n (at most 15), 6-byte authority, n 32-bit sub-authorities
//   an ACL: revision (2 or 4), padding, size (16 bits, the whole list), ACE count
//           (16 bits), padding (16 bits), then the ACEs: type, flags, size (16 bits), ...
constexpr size_t kDescriptorHeaderSize = 20;
constexpr uint16_t kDescriptorSelfRelative = 0x8000;
constexpr uint16_t kDescriptorDaclPresent = 0x0004;
constexpr uint16_t kDescriptorSaclPresent = 0x0010;
constexpr size_t kMaxSidSize = 8 + 4 * 15;
// No valid descriptor is longer: the header, two SIDs and two lists of at most 65535
// bytes each.
constexpr size_t kMaxDescriptorSize = kDescriptorHeaderSize + 2 * kMaxSidSize + 2 * 65535;

// True when data holds a self-relative descriptor whose every part lies inside size bytes,
// so that a system reading it by its own offsets never reads past the data.
bool isSelfRelativeDescriptor(const uint8_t* data, size_t size);

// ---- Stream names ---------------------------------------------------------------------

// Unit count of a stream name kept in extraData of size bytes (an odd last byte is not
// part of it).
inline size_t streamNameUnits(size_t extraSize) { return extraSize / 2; }
void streamNameFromExtra(const uint8_t* extra, size_t units, wchar16* dest);

// The name is appended to a file's name as it stands, so only the name of a stream may
// pass: ":" and a name of one or more units, optionally ":" and a type ("$DATA"), without
// separators, further colons or zero units. Anything else would name another file (or,
// with "..", a file outside the destination) or the file's main data.
bool isStreamName(const wchar16* name, size_t units);
