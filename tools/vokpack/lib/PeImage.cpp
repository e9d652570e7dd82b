// Reading the resource section of a program file and putting a new one in its place.
#include "PeImage.h"

#include <algorithm>
#include <string>
#include <vector>

namespace vokpack {

namespace {

constexpr size_t kCoffHeaderSize = 20;
constexpr size_t kSectionHeaderSize = 40;
constexpr uint32_t kInitializedData = 0x40;  // section characteristic
constexpr size_t kSecurityDirectory = 4;       // holds a file offset, not an address
constexpr size_t kResourceDirectory = 2;
constexpr size_t kRelocationDirectory = 5;

uint64_t alignUp(uint64_t n, uint32_t alignment) { return (n + alignment - 1) / alignment * alignment; }

struct Section {
  size_t header = 0;  // file offset of its entry in the section table
  uint32_t virtualSize = 0, address = 0, rawSize = 0, rawAt = 0, characteristics = 0;
};

struct Headers {
  size_t optional = 0;  // file offset of the optional header
  size_t directories = 0;
  uint32_t directoryCount = 0;
  uint32_t sectionAlignment = 0, fileAlignment = 0, entryPoint = 0;
  std::vector<Section> sections;

  uint32_t directoryAddress(size_t i, const Bytes& b) const { return get32(b, directories + 8 * i); }
  uint32_t directorySize(size_t i, const Bytes& b) const { return get32(b, directories + 8 * i + 4); }
  size_t checksumAt() const { return optional + 64; }
  size_t imageSizeAt() const { return optional + 56; }
};

WriterError unreadable(const std::string& why) {
  return WriterError::usage("the module's resources cannot be read: " + why);
}

bool powerOfTwo(uint32_t n) { return n != 0 && (n & (n - 1)) == 0; }

WriterError readSections(const Bytes& b, size_t table, size_t count, Headers& h) {
  if (table > b.size() || (b.size() - table) / kSectionHeaderSize < count) return unreadable("no section table");
  for (size_t i = 0; i < count; ++i) {
    Section s;
    s.header = table + i * kSectionHeaderSize;
    s.virtualSize = get32(b, s.header + 8);
    s.address = get32(b, s.header + 12);
    s.rawSize = get32(b, s.header + 16);
    s.rawAt = get32(b, s.header + 20);
    s.characteristics = get32(b, s.header + 36);
    if (s.rawSize && (s.rawAt > b.size() || b.size() - s.rawAt < s.rawSize))
      return unreadable("a section lies beyond the end of the file");
    if (!h.sections.empty() && s.address < h.sections.back().address + uint64_t(h.sections.back().virtualSize))
      return unreadable("the sections overlap or are out of order");
    h.sections.push_back(s);
  }
  return {};
}

WriterError readHeaders(const Bytes& b, Headers& h) {
  if (b.size() < 64 || b[0] != 'M' || b[1] != 'Z') return unreadable("it is not a Windows program");
  const size_t pe = get32(b, 60);
  if (pe > b.size() || b.size() - pe < 4 + kCoffHeaderSize || get32(b, pe) != 0x00004550)
    return unreadable("it is not a Windows program (no PE header)");
  const size_t coff = pe + 4;
  const size_t sectionCount = get16(b, coff + 2);
  const size_t optionalSize = get16(b, coff + 16);
  h.optional = coff + kCoffHeaderSize;
  if (b.size() - h.optional < optionalSize || optionalSize < 96) return unreadable("its optional header is cut short");
  const uint16_t magic = get16(b, h.optional);
  if (magic != 0x10B && magic != 0x20B) return unreadable("unknown optional header");
  const size_t countAt = h.optional + (magic == 0x20B ? 108 : 92);
  if (countAt + 4 > h.optional + optionalSize) return unreadable("its optional header is cut short");
  h.entryPoint = get32(b, h.optional + 16);
  h.sectionAlignment = get32(b, h.optional + 32);
  h.fileAlignment = get32(b, h.optional + 36);
  if (!powerOfTwo(h.sectionAlignment) || !powerOfTwo(h.fileAlignment)) return unreadable("odd alignments");
  h.directories = countAt + 4;
  h.directoryCount = get32(b, countAt);
  if (h.directoryCount > (h.optional + optionalSize - h.directories) / 8) return unreadable("too many directories");
  if (h.directoryCount <= kResourceDirectory) return unreadable("it has no resource directory");
  return readSections(b, h.optional + optionalSize, sectionCount, h);
}

WriterError findResourceSection(const Bytes& b, const Headers& h, size_t& index) {
  const uint32_t address = h.directoryAddress(kResourceDirectory, b);
  if (address == 0) return unreadable("it has no resources");
  for (index = 0; index < h.sections.size(); ++index)
    if (h.sections[index].address == address) break;
  if (index == h.sections.size()) return unreadable("its resources do not start a section of their own");
  const Section& s = h.sections[index];
  if (h.directorySize(kResourceDirectory, b) > std::min(s.virtualSize, s.rawSize))
    return unreadable("the resource directory is larger than its section");
  return {};
}

bool within(uint32_t address, const Section& s) { return address >= s.address && address - s.address < s.virtualSize; }

// The sections behind the resources move; only the relocations may lie there.
WriterError checkMovable(const Bytes& b, const Headers& h, size_t resources) {
  const bool hasRelocations = h.directoryCount > kRelocationDirectory;
  for (size_t i = resources + 1; i < h.sections.size(); ++i) {
    const Section& s = h.sections[i];
    if (!hasRelocations || h.directoryAddress(kRelocationDirectory, b) != s.address || within(h.entryPoint, s))
      return WriterError::usage("the module's resource section is followed by a section other than the relocations; "
                                "it cannot be given new resources");
    for (size_t d = 0; d < h.directoryCount; ++d)
      if (d != kSecurityDirectory && d != kRelocationDirectory && h.directorySize(d, b) &&
          within(h.directoryAddress(d, b), s))
        return WriterError::usage("the module's relocation section holds other tables; it cannot be moved");
    if (s.rawSize && s.rawAt < h.sections[resources].rawAt + uint64_t(h.sections[resources].rawSize))
      return unreadable("the sections' file order differs from their address order");
  }
  return {};
}

WriterError checkNothingBehind(const Bytes& b, const Headers& h) {
  if (h.directoryCount > kSecurityDirectory && h.directorySize(kSecurityDirectory, b))
    return WriterError::usage("the module is signed: give it new resources before signing, then sign the installer");
  uint64_t end = 0;
  for (const Section& s : h.sections) end = std::max(end, uint64_t(s.rawAt) + s.rawSize);
  if (b.size() > end)
    return WriterError::usage("the module has " + std::to_string(b.size() - end) +
                              " bytes after its last section (an installer rather than a module?)");
  return {};
}

}  // namespace

WriterError readResourceSection(const Bytes& program, ResourceSection& section) {
  Headers h;
  if (WriterError e = readHeaders(program, h)) return e;
  size_t index = 0;
  if (WriterError e = findResourceSection(program, h, index)) return e;
  const Section& s = h.sections[index];
  section.address = s.address;
  section.bytes.assign(program.begin() + s.rawAt, program.begin() + s.rawAt + std::min(s.virtualSize, s.rawSize));
  return {};
}

WriterError replaceResourceSection(const Bytes& program, const Bytes& newSection, Bytes& out) {
  Headers h;
  if (WriterError e = readHeaders(program, h)) return e;
  size_t r = 0;
  if (WriterError e = findResourceSection(program, h, r)) return e;
  if (WriterError e = checkMovable(program, h, r)) return e;
  if (WriterError e = checkNothingBehind(program, h)) return e;
  const Section& old = h.sections[r];
  const uint64_t newRaw = alignUp(newSection.size(), h.fileAlignment);
  const uint64_t newSpan = alignUp(newSection.size(), h.sectionAlignment);
  const uint64_t oldSpan = alignUp(old.virtualSize, h.sectionAlignment);
  if (newRaw > 0x7FFFFFFF) return WriterError::usage("the new resources are too large");

  out.assign(program.begin(), program.begin() + old.rawAt);
  putBytes(out, newSection);
  out.resize(old.rawAt + newRaw, 0);
  out.insert(out.end(), program.begin() + old.rawAt + old.rawSize, program.end());

  poke32(out, old.header + 8, uint32_t(newSection.size()));
  poke32(out, old.header + 16, uint32_t(newRaw));
  uint32_t imageEnd = uint32_t(alignUp(uint64_t(old.address) + newSection.size(), h.sectionAlignment));
  for (size_t i = r + 1; i < h.sections.size(); ++i) {
    const Section& s = h.sections[i];
    const uint32_t address = uint32_t(s.address + newSpan - oldSpan);
    poke32(out, s.header + 12, address);
    if (s.rawSize) poke32(out, s.header + 20, uint32_t(s.rawAt + newRaw - old.rawSize));
    if (h.directoryAddress(kRelocationDirectory, program) == s.address)
      poke32(out, h.directories + 8 * kRelocationDirectory, address);
    imageEnd = uint32_t(alignUp(uint64_t(address) + s.virtualSize, h.sectionAlignment));
  }
  poke32(out, h.directories + 8 * kResourceDirectory + 4, uint32_t(newSection.size()));
  poke32(out, h.imageSizeAt(), imageEnd);
  if (old.characteristics & kInitializedData) {
    const size_t at = h.optional + 8;  // SizeOfInitializedData
    poke32(out, at, uint32_t(get32(out, at) + newRaw - old.rawSize));
  }
  // A module whose linker left the checksum empty keeps it empty, as the system expects
  // nothing there; one that had it gets the checksum of the new file.
  if (get32(program, h.checksumAt()) != 0) poke32(out, h.checksumAt(), peChecksum(out));
  return {};
}

uint32_t peChecksum(const Bytes& program) {
  size_t checksumAt = size_t(-1);
  if (program.size() >= 64) {
    const size_t pe = get32(program, 60);
    if (pe <= program.size() && program.size() - pe >= 4 + kCoffHeaderSize + 68) checksumAt = pe + 4 + kCoffHeaderSize + 64;
  }
  uint64_t sum = 0;
  for (size_t i = 0; i < program.size(); i += 2) {
    if (i == checksumAt || i == checksumAt + 2) continue;
    const uint32_t word = i + 1 < program.size() ? get16(program, i) : program[i];
    sum += word;
    sum = (sum & 0xFFFF) + (sum >> 16);
  }
  sum = (sum & 0xFFFF) + (sum >> 16);
  return uint32_t(sum + program.size());
}

}  // namespace vokpack
