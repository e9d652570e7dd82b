// Collects the entries of an archive from paths on disk: files and folders, folders
// recursively in name order, with attributes and times, minus excluded names.
#pragma once

#include <string>
#include <vector>

#include "ArchiveWriter.h"

namespace vokpack {

struct CollectOptions {
  std::vector<std::string> excludes;  // wildcard patterns (*, ?), matched on the archive
                                      // name ("/" separated) and on the last name part
};

// Adds entries for the given paths to entries. A path is stored under its last name
// part; a path ending in "." (or the root folder) stores the folder's contents
// without the folder.
// Symbolic links given as paths and links to files are followed; links to folders
// met inside folders, and special files, are left out with a warning.
WriterError collectEntries(const std::vector<std::string>& paths, const CollectOptions& options,
                           std::vector<Entry>& entries, std::vector<std::string>& warnings);

// Wildcard match: "*" any run of characters, "?" one character.
bool wildcardMatch(const char* pattern, const char* text);

}  // namespace vokpack
