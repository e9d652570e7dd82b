// Helpers shared by the POSIX backend files: names at the system boundary, UTF-8/UTF-16
// conversion and file-time arithmetic. Not part of the platform interface.
#pragma once

#include <sys/stat.h>
#include <time.h>

#include "base/Types.h"
#include "platform/Platform.h"

namespace plat {
namespace posix {

// A name as the system sees it: UTF-8 with '/' separators. A wide name of kNameSize - 1
// units may take three bytes per unit in UTF-8.
constexpr size_t kPathBytes = 4 * kNameSize;
struct NativePath {
  char text[kPathBytes];
};

// The wide name when non-empty, otherwise the narrow one, converted to UTF-8 with both
// separators turned into '/'. False when there is no name or it does not fit.
bool toNativePath(const char* name, const wchar16* wide, NativePath* out);

// UTF-16 to UTF-8; unpaired surrogates become '?'. Stops at a character that would not
// fit (always terminated); false then, or when destSize is 0.
bool utf16ToUtf8(const wchar16* src, char* dest, size_t destSize);
// UTF-8 to UTF-16; a malformed byte becomes U+FFFD. Same bounds as above.
bool utf8ToUtf16(const char* src, wchar16* dest, size_t destUnits);
// Decodes one code point at *p and advances; a malformed byte yields -1 and advances one.
int32_t nextCodePoint(const unsigned char** p);

// The permission bits of a mode (set-id and sticky included), without the file type.
constexpr mode_t kPermissionBits = S_ISUID | S_ISGID | S_ISVTX | S_IRWXU | S_IRWXG | S_IRWXO;

// Windows attribute bits for a stat result.
uint32_t attributesOf(const struct stat& st);

// 100-ns units since 1601 <-> seconds and nanoseconds since 1970.
struct timespec toTimespec(FileTime t);
FileTime fromTimespec(const struct timespec& ts);

}  // namespace posix
}  // namespace plat
