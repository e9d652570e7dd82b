// Names of the volumes of a set, computed exactly as the reader computes the name of
// the volume after a given one, so that writer and reader walk the same names.
#pragma once

#include <string>

namespace vokpack {

// Rewrites name into the name of the next volume (AdvanceVolumeName). Both "/" and "\"
// separate folders. Returns false when new naming finds no number to count with, and for
// a name too long for the reader.
bool nextVolumeName(std::string& name, bool oldNaming);

// The first volume of a new-naming set made from an output name: name.vok becomes
// name.part1.vok (the number goes in front of the extension, "vok" when there is none).
std::string firstNewNamingVolume(const std::string& outputName);

// Offset where the file-name part of a path begins.
size_t fileNamePartOf(const std::string& name);

}  // namespace vokpack
