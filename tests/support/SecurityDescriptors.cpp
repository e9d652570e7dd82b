// Descriptor layouts for tests; see archive/ServiceBlocks.h for the layout they follow.
#include "support/SecurityDescriptors.h"

namespace testsd {

namespace {

void put32At(Bytes& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; i++) out[at + i] = uint8_t(v >> (8 * i));
}

Bytes ace(uint8_t type, uint8_t flags, uint32_t mask, const Bytes& sid) {
  Bytes out = {type, flags};
  vokpack::put16(out, uint16_t(8 + sid.size()));
  vokpack::put32(out, mask);
  out.insert(out.end(), sid.begin(), sid.end());
  return out;
}

}  // namespace

Bytes sid(uint8_t authority, const std::vector<uint32_t>& subs) {
  Bytes out = {1, uint8_t(subs.size()), 0, 0, 0, 0, 0, authority};
  for (uint32_t s : subs) vokpack::put32(out, s);
  return out;
}

Bytes everyone() { return sid(1, {0}); }
Bytes administrators() { return sid(5, {32, 544}); }
Bytes users() { return sid(5, {32, 545}); }

Bytes allowAce(uint32_t mask, const Bytes& s) { return ace(0, 0, mask, s); }
Bytes auditAce(uint32_t mask, const Bytes& s) { return ace(2, 0xC0, mask, s); }

Bytes acl(const std::vector<Bytes>& aces) {
  size_t size = 8;
  for (const Bytes& a : aces) size += a.size();
  Bytes out = {2, 0};
  vokpack::put16(out, uint16_t(size));
  vokpack::put16(out, uint16_t(aces.size()));
  vokpack::put16(out, 0);
  for (const Bytes& a : aces) out.insert(out.end(), a.begin(), a.end());
  return out;
}

Bytes descriptor(const std::optional<Bytes>& owner, const std::optional<Bytes>& group,
                 const std::optional<Bytes>& dacl, const std::optional<Bytes>& sacl) {
  uint16_t control = 0x8000;
  if (dacl) control |= 0x0004;
  if (sacl) control |= 0x0010;
  Bytes out = {1, 0};
  vokpack::put16(out, control);
  out.resize(20, 0);
  const std::optional<Bytes>* parts[4] = {&owner, &group, &sacl, &dacl};
  for (int i = 0; i < 4; i++) {
    if (!*parts[i]) continue;
    put32At(out, 4 + 4 * i, uint32_t(out.size()));
    out.insert(out.end(), (*parts[i])->begin(), (*parts[i])->end());
  }
  return out;
}

Bytes sampleDescriptor() {
  return descriptor(administrators(), administrators(), acl({allowAce(0x120089, everyone())}));
}

}  // namespace testsd
