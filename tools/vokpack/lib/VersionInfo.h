// The version information of an installer (the standard version resource that Explorer's
// Details page and the system's version calls read), from KEY=VALUE fields.
//
// The texts go into one string table in the language given, marked as UTF-16 (code page
// 1200); FileVersion and ProductVersion, dotted numbers such as 1.4.2 or 2.0.0.17, also
// give the fixed numeric versions (each takes the other's when only one is given).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "Bytes.h"
#include "ResourceTree.h"
#include "WriterError.h"

namespace vokpack {

struct VersionInfo {
  std::vector<std::pair<std::string, std::u16string>> fields;  // known keys, in the order of kVersionKeys
  uint64_t fileVersion = 0, productVersion = 0;                // four 16-bit parts, first part highest
  bool hasFileVersion = false, hasProductVersion = false;

  bool empty() const { return fields.empty(); }
};

// Takes one KEY=VALUE field (the key in any case; a later value of a key replaces the
// earlier one). Refuses unknown keys, texts that are not UTF-8 and versions that are not
// one to four dotted numbers of 0 to 65535.
WriterError addVersionField(const std::string& field, VersionInfo& info);

// The version resource's bytes (VS_VERSIONINFO) in the given language.
Bytes versionResource(const VersionInfo& info, uint16_t language);

// Puts the version resource (number 1) into the tree, replacing any other.
void replaceVersion(ResourceTree& tree, const VersionInfo& info, uint16_t language);

}  // namespace vokpack
