// What an entry may carry besides its data: a security descriptor and named streams,
// attached to collected entries by name. The module restores both on the NT family.
#pragma once

#include <string>
#include <vector>

#include "ArchiveWriter.h"

namespace vokpack {

// The stored form of a stream name given as "name", ":name" or ":name:TYPE" (UTF-8):
// ":name:$DATA" for the first two, the third as it is. Refuses names with separators,
// further colons or an empty part.
WriterError streamNameOf(const std::string& given, std::u16string& stored);

// Reads a self-relative security descriptor from a file and checks its layout.
WriterError readDescriptor(const std::string& file, Bytes& descriptor);

// Gives the descriptor to every entry whose archive name ("/" between parts) matches the
// pattern (* and ?), replacing one attached before. A pattern that matches nothing is
// refused: it is almost always a misspelt name.
WriterError attachSecurity(std::vector<Entry>& entries, const std::string& pattern, const Bytes& descriptor);

// Adds a stream to the entry of exactly this archive name.
WriterError attachStream(std::vector<Entry>& entries, const std::string& entryName, const NamedStream& stream);

}  // namespace vokpack
