// Conversion of a translator's UTF-8 texts into the code page of the Windows systems the
// installer is meant for (the module's dialogs take texts in that code page).
#pragma once

#include <string>

namespace vokpack {

// True when the system can convert to this code page (1252, 1255, 932, ...).
bool knownCodePage(int codePage);

// Converts utf8 into codePage. Characters the code page lacks (and bytes that are not
// UTF-8) become "?"; the result is false when that happened.
bool utf8ToCodePage(const std::string& utf8, int codePage, std::string& out);

}  // namespace vokpack
