// Path and name utilities over zero-terminated names: separators and drives, the name and
// extension parts, making archive names safe to create below the destination folder,
// repairing refused characters, and version suffixes.
//
// Narrow functions step through characters with the lead-byte table (fsys/Encoding.h), so
// a trail byte is never taken for a separator, dot or colon; stripUnsafePrefix, rootOfPath,
// hasWildcards and the colon and refused-character tests of isCreatableName work on bytes.
// Both '\' and '/' are separators. Buffers hold kNameSize bytes or units; every copy into
// them is bounded.
#pragma once

#include "base/Types.h"
#include "fsys/Encoding.h"

inline bool isSeparator(int c) { return c == '\\' || c == '/'; }
inline bool isDriveMark(int c) { return c == ':'; }

// First character, upper-cased in the OEM code page, is A to Z and the second is ':'.
bool hasDriveLetter(const char* name);
// '*' or '?' in the wide name when it is given and not empty, else in the narrow name.
bool hasWildcards(const char* name, const wchar16* wide);

// Just after the last separator; without one, just after a leading drive prefix.
const char* nameStart(const char* name);
const wchar16* nameStart(const wchar16* name);
inline char* nameStart(char* name) {
  return const_cast<char*>(nameStart(static_cast<const char*>(name)));
}
inline wchar16* nameStart(wchar16* name) {
  return const_cast<wchar16*>(nameStart(static_cast<const wchar16*>(name)));
}
// The first byte of the last character; the name itself when it is empty.
const char* lastCharOf(const char* name);
// The last '.' of the name part, or null.
const char* extensionOf(const char* name);
inline char* extensionOf(char* name) {
  return const_cast<char*>(extensionOf(static_cast<const char*>(name)));
}
// The extension (text after the dot) equals ext, ignoring case.
bool extensionIs(const char* name, const char* ext);

// Everything before nameStart (its separator included), cut to destSize - 1 bytes.
void copyPathPart(const char* name, char* dest, size_t destSize);
// Removes the name part in place: dir\file -> dir, C:\dir\file -> C:\dir,
// C:\file -> C:\, \file -> \.
void cutNameOff(char* name);
// "C:\" for a drive name, "\\server\share\" for a network name (the whole name when no
// separator follows the share), else empty.
void rootOfPath(const char* name, char* dest, size_t destSize);
// The absolute form; the name itself when the system cannot make one.
void fullPathOf(const char* name, char* dest, size_t destSize);

// The part of an archive name that may be created below a destination folder: parent
// references, drive letters, server-and-share prefixes and leading separators removed.
// When dest is given (it may be name's own buffer), that part is copied there, cut to
// destSize - 1, and dest is returned; otherwise a pointer into name.
const char* stripUnsafePrefix(const char* name, char* dest = nullptr, size_t destSize = kNameSize);
const wchar16* stripUnsafePrefix(const wchar16* name, wchar16* dest = nullptr,
                                 size_t destUnits = kNameSize);

// False for an empty name, a control character, one of ?*<>|" or a ':' after the drive.
bool isCreatableName(const char* name);
// A character below 0x20 (the test of isCreatableName that a POSIX system would not make).
bool hasControlChars(const char* name);
// True when a relative name leads, part by part, back to the folder it is taken in: "",
// ".", "./", "a/..", "a/./../.".
bool namesItsOwnFolder(const char* name);
// In place: ?*<>|" (fullSet) or ?* (otherwise), control characters (fullSet) and a ':'
// after the drive become '_'.
void replaceBadChars(char* name, bool fullSet);
// Every '/' becomes '\', in place (dest null) or into dest. When the name does not fit
// dest, dest becomes empty. Returns the converted text.
char* toBackslashes(char* name, char* dest = nullptr, size_t destSize = 0);

// The number after the last ';' of the name (then of the wide name when that gave 0);
// with remove, both names are cut at their ';'. 0 when there is none.
uint32_t splitVersionSuffix(char* name, wchar16* wide, bool remove);
