// Next-volume names: the extension rule shared by both schemes, the volume number in
// the name part for new naming and in the extension for old naming.
#include "VolumeNaming.h"

namespace vokpack {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

bool sameNoCase(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i]; ++i)
    if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
  return i == a.size() && !b[i];
}

// Makes sure the name has an extension that is not an executable's; returns the
// offset of its first character.
size_t normaliseExtension(std::string& name) {
  const size_t dot = name.find_last_of('.');
  const size_t start = fileNamePartOf(name);
  if (dot == std::string::npos || dot < start) {
    name += ".vok";
    return name.size() - 3;
  }
  const std::string ext = name.substr(dot + 1);
  if (ext.empty() || sameNoCase(ext, "exe") || sameNoCase(ext, "sfx")) name.replace(dot + 1, std::string::npos, "vok");
  return dot + 1;
}

// The position of the last digit of the volume number for new naming.
size_t newNamingDigit(const std::string& name) {
  size_t last = name.size() - 1;
  while (last > 0 && !isDigit(name[last])) --last;
  size_t before = last;
  while (before > 0 && isDigit(name[before])) --before;
  // A name like x.p2a3.vok counts with the earlier run when it lies after a dot.
  for (; before > 0 && name[before] != '.'; --before) {
    if (!isDigit(name[before])) continue;
    const size_t firstDot = name.find('.', fileNamePartOf(name));
    if (firstDot != std::string::npos && firstDot < before) last = before;
    break;
  }
  return last;
}

void incrementDecimal(std::string& name, size_t pos) {
  for (;;) {
    if (name[pos] != '9') {
      ++name[pos];
      return;
    }
    name[pos] = '0';
    if (pos == 0 || !isDigit(name[pos - 1])) {
      name.insert(pos, 1, '1');
      return;
    }
    --pos;
  }
}

void incrementOldNaming(std::string& name, size_t ext) {
  const bool numbered = name.size() > ext + 2 && isDigit(name[ext + 1]) && isDigit(name[ext + 2]);
  if (!numbered) {
    name.replace(ext + 1, std::string::npos, "00");
    return;
  }
  for (size_t pos = ext + 2;; --pos) {
    if (pos == ext) {
      name[pos] = name[pos] == '9' ? 'A' : char(name[pos] + 1);
      return;
    }
    if (name[pos] != '9') {
      ++name[pos];
      return;
    }
    name[pos] = '0';
  }
}

}  // namespace

size_t fileNamePartOf(const std::string& name) {
  const size_t sep = name.find_last_of("/\\");
  if (sep != std::string::npos) return sep + 1;
  if (name.size() >= 2 && name[1] == ':' && (unsigned char)name[0] < 0x80) return 2;
  return 0;
}

bool AdvanceVolumeName(std::string& name, bool oldNaming) {
  const size_t ext = normaliseExtension(name);
  if (oldNaming) {
    incrementOldNaming(name, ext);
    return true;
  }
  const size_t digit = newNamingDigit(name);
  if (!isDigit(name[digit])) return false;
  incrementDecimal(name, digit);
  return true;
}

std::string firstNewNamingVolume(const std::string& outputName) {
  std::string name = outputName;
  const size_t dot = name.find_last_of('.');
  if (dot == std::string::npos || dot < fileNamePartOf(name)) return name + ".part1.vok";
  name.insert(dot, ".part1");
  return name;
}

}  // namespace vokpack
