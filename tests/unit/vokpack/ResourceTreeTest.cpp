// The resource tree: what is written is read back alike, in the order the system's
// look-up needs, and damaged trees are refused rather than followed.
#include <gtest/gtest.h>

#include "ResourceTree.h"
#include "TestPrograms.h"

namespace {

using vokpack::Bytes;
using vokpack::Resource;
using vokpack::ResourceKey;
using vokpack::ResourceTree;
using vokpack_test::kResourceAddress;
using vokpack::get16;
using vokpack::get32;

TEST(ResourceTree, WhatIsWrittenIsReadBack) {
  ResourceTree tree = vokpack_test::moduleLikeTree();
  tree.put(Resource{ResourceKey::number(6), ResourceKey::number(7), 0x0407, 1252, Bytes{1, 2, 3}});
  const Bytes section = tree.write(kResourceAddress);
  ResourceTree back;
  ASSERT_FALSE(ResourceTree::read(section, kResourceAddress, back));
  ASSERT_EQ(back.resources().size(), tree.resources().size());
  for (const Resource& r : tree.resources()) {
    bool found = false;
    for (const Resource& b : back.resources())
      found |= b.type == r.type && b.name == r.name && b.language == r.language && b.codePage == r.codePage &&
               b.data == r.data;
    EXPECT_TRUE(found) << "type " << r.type.id << " name " << r.name.id << " language " << r.language;
  }
}

TEST(ResourceTree, EntriesAreInTheOrderOfTheSystemsLookUp) {
  ResourceTree tree;
  const auto add = [&](ResourceKey type, ResourceKey name) {
    tree.put(Resource{type, name, 0x0409, 0, Bytes{9}});
  };
  add(ResourceKey::number(24), ResourceKey::number(1));
  add(ResourceKey::number(3), ResourceKey::number(2));
  add(ResourceKey::number(5), ResourceKey{0, u"START"});
  add(ResourceKey::number(5), ResourceKey::number(9));
  add(ResourceKey::number(5), ResourceKey{0, u"LICENSE"});
  add(ResourceKey{0, u"CUSTOM"}, ResourceKey::number(1));
  const Bytes s = tree.write(kResourceAddress);

  // Root: one named type, then the numbers 3, 5, 24.
  EXPECT_EQ(get16(s, 12), 1);
  EXPECT_EQ(get16(s, 14), 3);
  EXPECT_TRUE(get32(s, 16) & 0x80000000u);
  EXPECT_EQ(get32(s, 24), 3u);
  EXPECT_EQ(get32(s, 32), 5u);
  EXPECT_EQ(get32(s, 40), 24u);
  // The dialogs: LICENSE, START, then 9.
  const size_t dialogs = get32(s, 36) & 0x7FFFFFFFu;
  EXPECT_EQ(get16(s, dialogs + 12), 2);
  EXPECT_EQ(get16(s, dialogs + 14), 1);
  const auto nameAt = [&](size_t entry) {
    const size_t at = get32(s, entry) & 0x7FFFFFFFu;
    std::u16string text;
    for (size_t i = 0; i < get16(s, at); ++i) text += char16_t(get16(s, at + 2 + 2 * i));
    return text;
  };
  EXPECT_EQ(nameAt(dialogs + 16), u"LICENSE");
  EXPECT_EQ(nameAt(dialogs + 24), u"START");
  EXPECT_EQ(get32(s, dialogs + 32), 9u);
  // A leaf's data lies in the section, 8-byte aligned, addressed as loaded.
  const size_t languages = get32(s, dialogs + 36) & 0x7FFFFFFFu;
  const size_t leaf = get32(s, languages + 20);
  const uint32_t address = get32(s, leaf);
  EXPECT_EQ(address % 8, 0u);
  ASSERT_LT(address - kResourceAddress, s.size());
  EXPECT_EQ(s[address - kResourceAddress], 9);
}

// Changes one 32-bit field of a written tree and expects the read to refuse it.
TEST(ResourceTree, DamagedTreesAreRefused) {
  ResourceTree tree;
  tree.put(Resource{ResourceKey::number(3), ResourceKey::number(1), 0x0409, 0, Bytes(20, 7)});
  const Bytes good = tree.write(kResourceAddress);
  // Layout of a one-resource tree: root 0..23, name directory 24..47, language directory
  // 48..71, leaf 72..87, data from 88.
  struct Case {
    const char* what;
    size_t at;
    uint32_t value;
  };
  const Case cases[] = {
      {"the root's subdirectory leads back to the root (a loop)", 20, 0x80000000u},
      {"the language level points to a directory (a fourth level)", 68, 0x80000000u | 48},
      {"the type level points to a leaf", 20, 72},
      {"a subdirectory beyond the end", 20, 0x80000000u | 5000},
      {"data before the section", 72, kResourceAddress - 8},
      {"data running past the end", 76, 1000},
      {"a name beyond the end", 16, 0x80000000u | 5000},
      {"more entries than the directory holds", 12, 0xFFFF0000u},
  };
  for (const Case& c : cases) {
    Bytes damaged = good;
    vokpack::poke16(damaged, c.at, uint16_t(c.value));
    vokpack::poke16(damaged, c.at + 2, uint16_t(c.value >> 16));
    ResourceTree back;
    const vokpack::WriterError e = ResourceTree::read(damaged, kResourceAddress, back);
    EXPECT_TRUE(e) << c.what;
    EXPECT_NE(e.message.find("resources cannot be read"), std::string::npos) << e.message;
  }
  ResourceTree back;
  EXPECT_FALSE(ResourceTree::read(good, kResourceAddress, back));
  EXPECT_TRUE(ResourceTree::read(Bytes(good.begin(), good.begin() + 30), kResourceAddress, back));
}

TEST(ResourceTree, FreeNumbersFillGaps) {
  ResourceTree tree;
  for (uint16_t n : {1, 2, 4}) tree.put(Resource{ResourceKey::number(3), ResourceKey::number(n), 0, 0, {}});
  EXPECT_EQ(tree.freeNumber(3), 3);
  tree.remove(3, 1);
  EXPECT_EQ(tree.freeNumber(3), 1);
  EXPECT_EQ(tree.freeNumber(2), 1);
}

}  // namespace
