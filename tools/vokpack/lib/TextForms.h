// Text conversions of the writer: host names (UTF-8) to UTF-16 and to the OEM code
// page (437) that plain name fields use.
#pragma once

#include <optional>
#include <string>

#include "Bytes.h"

namespace vokpack {

// Strict UTF-8 to UTF-16: none for malformed, overlong or surrogate input.
std::optional<std::u16string> utf8ToUtf16(const std::string& text);

std::string utf16ToUtf8(const std::u16string& text);

// Code page 437 form of a UTF-16 text; characters it cannot hold become the
// replacement byte. A surrogate pair is one character.
Bytes toOem(const std::u16string& text, uint8_t replacement = '_');

bool isPlainAscii(const std::u16string& text);

}  // namespace vokpack
