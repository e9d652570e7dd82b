// The program files of the resource writer's tests.
#include "TestPrograms.h"

#include <string>

#include "PeImage.h"

namespace vokpack_test {

using vokpack::Bytes;
using vokpack::Resource;
using vokpack::ResourceKey;

namespace {

using vokpack::poke32;

constexpr size_t kPeAt = 0x40;
constexpr size_t kOptionalAt = kPeAt + 24;
constexpr size_t kSectionsAt = kOptionalAt + 0xE0;
constexpr uint32_t kFileAlignment = 0x200;

size_t alignFile(size_t n) { return (n + kFileAlignment - 1) / kFileAlignment * kFileAlignment; }

void putSection(Bytes& b, int index, const char* name, uint32_t virtualSize, uint32_t address, uint32_t rawSize,
                uint32_t rawAt, uint32_t characteristics) {
  const size_t at = kSectionsAt + 40 * size_t(index);
  for (int i = 0; name[i]; ++i) b[at + size_t(i)] = uint8_t(name[i]);
  poke32(b, at + 8, virtualSize);
  poke32(b, at + 12, address);
  poke32(b, at + 16, rawSize);
  poke32(b, at + 20, rawAt);
  poke32(b, at + 36, characteristics);
}

}  // namespace

Bytes makeProgram(const vokpack::ResourceTree& tree, const ProgramShape& shape) {
  const Bytes resources = tree.write(kResourceAddress);
  const size_t rsrcRaw = alignFile(resources.size());
  Bytes b(kFileAlignment, 0);
  b[0] = 'M';
  b[1] = 'Z';
  poke32(b, 60, kPeAt);
  poke32(b, kPeAt, 0x00004550);
  vokpack::poke16(b, kPeAt + 4, 0x14C);
  vokpack::poke16(b, kPeAt + 6, 3);
  vokpack::poke16(b, kPeAt + 20, 0xE0);
  vokpack::poke16(b, kPeAt + 22, 0x102);
  vokpack::poke16(b, kOptionalAt, 0x10B);
  poke32(b, kOptionalAt + 8, uint32_t(rsrcRaw + kFileAlignment));  // initialized data
  poke32(b, kOptionalAt + 16, 0x1000);                              // entry point
  poke32(b, kOptionalAt + 32, 0x1000);
  poke32(b, kOptionalAt + 36, kFileAlignment);
  const uint32_t rsrcSpan = uint32_t((resources.size() + 0xFFF) & ~size_t(0xFFF));
  const uint32_t lastAddress = kResourceAddress + rsrcSpan;
  poke32(b, kOptionalAt + 56, lastAddress + 0x1000);  // image size
  poke32(b, kOptionalAt + 60, kFileAlignment);       // header size
  vokpack::poke16(b, kOptionalAt + 68, 2);           // GUI
  poke32(b, kOptionalAt + 92, 16);
  poke32(b, kOptionalAt + 96 + 8 * 2, kResourceAddress);
  poke32(b, kOptionalAt + 96 + 8 * 2 + 4, uint32_t(resources.size()));
  if (!shape.codeAfterResources) {
    poke32(b, kOptionalAt + 96 + 8 * 5, lastAddress);
    poke32(b, kOptionalAt + 96 + 8 * 5 + 4, 12);
  }
  putSection(b, 0, ".text", 0x10, 0x1000, kFileAlignment, kFileAlignment, 0x60000020);
  putSection(b, 1, ".rsrc", uint32_t(resources.size()), kResourceAddress, uint32_t(rsrcRaw), 2 * kFileAlignment,
             0xC0000040);
  putSection(b, 2, shape.codeAfterResources ? ".text2" : ".reloc", 12, lastAddress, kFileAlignment,
             uint32_t(2 * kFileAlignment + rsrcRaw), shape.codeAfterResources ? 0x60000020 : 0x42000040);

  Bytes code(kFileAlignment, 0x90);
  code[0] = 0xC3;
  vokpack::putBytes(b, code);
  vokpack::putBytes(b, resources);
  b.resize(2 * kFileAlignment + rsrcRaw, 0);
  Bytes relocations(kFileAlignment, 0);
  poke32(relocations, 0, 0x1000);  // the page of the code
  poke32(relocations, 4, 12);
  vokpack::poke16(relocations, 8, 0x3004);
  vokpack::putBytes(b, relocations);
  if (shape.signedProgram) {
    poke32(b, kOptionalAt + 96 + 8 * 4, uint32_t(b.size()));
    poke32(b, kOptionalAt + 96 + 8 * 4 + 4, 8);
    b.resize(b.size() + 8, 0);
  }
  b.resize(b.size() + shape.overlay, 'x');
  if (shape.checksum) poke32(b, kOptionalAt + 64, vokpack::peChecksum(b));
  return b;
}

vokpack::ResourceTree moduleLikeTree() {
  vokpack::ResourceTree tree;
  const auto add = [&](ResourceKey type, ResourceKey name, const std::string& text) {
    tree.put(Resource{type, name, 0x0409, 0, Bytes(text.begin(), text.end())});
  };
  add(ResourceKey::number(24), ResourceKey::number(1), "<requestedExecutionLevel level=\"asInvoker\"/>");
  add(ResourceKey::number(5), ResourceKey{0, u"STARTDLG"}, "dialog");
  add(ResourceKey::number(6), ResourceKey::number(7), "strings");
  add(ResourceKey::number(3), ResourceKey::number(1), "old icon 32");
  add(ResourceKey::number(3), ResourceKey::number(2), "old icon 16");
  Bytes group = {0, 0, 1, 0, 2, 0};
  const Bytes entries = {32, 32, 16, 0, 1, 0, 4, 0, 11, 0, 0, 0, 1, 0,  //
                         16, 16, 16, 0, 1, 0, 4, 0, 11, 0, 0, 0, 2, 0};
  vokpack::putBytes(group, entries);
  tree.put(Resource{ResourceKey::number(14), ResourceKey::number(100), 0x0409, 0, group});
  add(ResourceKey::number(2), ResourceKey::number(101), "old picture");
  return tree;
}

}  // namespace vokpack_test
