// Checks of the data of "ACL" and "STM" blocks; shared by the reader and the writer.
#include "archive/ServiceBlocks.h"

namespace {

uint16_t get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t get32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

constexpr uint8_t kSidRevision = 1;
constexpr uint8_t kAclRevision = 2;
constexpr uint8_t kAclRevisionDs = 4;
constexpr size_t kAclHeaderSize = 8;
constexpr size_t kAceHeaderSize = 4;

bool sidFits(const uint8_t* data, size_t size, uint32_t offset) {
  if (offset == 0) return true;
  if (offset < kDescriptorHeaderSize || offset > size || size - offset < 8) return false;
  const uint8_t* sid = data + offset;
  const size_t count = sid[1];
  return sid[0] == kSidRevision && count <= 15 && size - offset >= 8 + 4 * count;
}

bool aclFits(const uint8_t* data, size_t size, uint32_t offset) {
  if (offset == 0) return true;
  if (offset < kDescriptorHeaderSize || offset > size || size - offset < kAclHeaderSize) return false;
  const uint8_t* acl = data + offset;
  const size_t aclSize = get16(acl + 2);
  if ((acl[0] != kAclRevision && acl[0] != kAclRevisionDs) || aclSize < kAclHeaderSize ||
      aclSize > size - offset)
    return false;
  size_t at = kAclHeaderSize;
  for (unsigned n = get16(acl + 4); n > 0; n--) {
    if (aclSize - at < kAceHeaderSize) return false;
    const size_t aceSize = get16(acl + at + 2);
    if (aceSize < kAceHeaderSize || aceSize > aclSize - at) return false;
    at += aceSize;
  }
  return true;
}

}  // namespace

bool isSelfRelativeDescriptor(const uint8_t* data, size_t size) {
  if (data == nullptr || size < kDescriptorHeaderSize || size > kMaxDescriptorSize) return false;
  const uint16_t control = get16(data + 2);
  if (data[0] != 1 || (control & kDescriptorSelfRelative) == 0) return false;
  // A list's offset counts only when the control word says the list is there.
  const uint32_t sacl = (control & kDescriptorSaclPresent) ? get32(data + 12) : 0;
  const uint32_t dacl = (control & kDescriptorDaclPresent) ? get32(data + 16) : 0;
  return sidFits(data, size, get32(data + 4)) && sidFits(data, size, get32(data + 8)) &&
         aclFits(data, size, sacl) && aclFits(data, size, dacl);
}

void streamNameFromExtra(const uint8_t* extra, size_t units, wchar16* dest) {
  for (size_t i = 0; i < units; i++)
    dest[i] = static_cast<wchar16>(extra[2 * i] | extra[2 * i + 1] << 8);
}

bool isStreamName(const wchar16* name, size_t units) {
  if (units < 2 || name[0] != u':') return false;
  size_t colons = 0;
  size_t partLength = 0;
  for (size_t i = 1; i < units; i++) {
    const wchar16 c = name[i];
    if (c == 0 || c == u'\\' || c == u'/') return false;
    if (c == u':') {
      if (partLength == 0 || ++colons > 1) return false;
      partLength = 0;
      continue;
    }
    partLength++;
  }
  return partLength > 0;
}
