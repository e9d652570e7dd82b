// Next-volume names, named by the reader's own rule.
#include "VolumeNaming.h"

#include <string.h>

#include "archive/ArchiveFormat.h"
#include "base/Types.h"

namespace vokpack {

size_t fileNamePartOf(const std::string& name) {
  const size_t sep = name.find_last_of("/\\");
  if (sep != std::string::npos) return sep + 1;
  if (name.size() >= 2 && name[1] == ':' && (unsigned char)name[0] < 0x80) return 2;
  return 0;
}

bool nextVolumeName(std::string& name, bool oldNaming) {
  if (name.size() >= size_t(kNameSize)) return false;
  char buffer[kNameSize];
  memcpy(buffer, name.c_str(), name.size() + 1);
  const bool counted = AdvanceVolumeName(buffer, oldNaming);
  name = buffer;
  return counted;
}

std::string firstNewNamingVolume(const std::string& outputName) {
  std::string name = outputName;
  const size_t dot = name.find_last_of('.');
  if (dot == std::string::npos || dot < fileNamePartOf(name)) return name + ".part1.vok";
  name.insert(dot, ".part1");
  return name;
}

}  // namespace vokpack
