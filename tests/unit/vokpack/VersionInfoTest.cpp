// The version resource: fields checked as given, and the block tree the system's version
// calls walk, with its lengths, alignment and language.
#include <gtest/gtest.h>

#include <map>

#include "TestPrograms.h"
#include "VersionInfo.h"

namespace {

using vokpack::Bytes;
using vokpack::VersionInfo;
using vokpack::get16;
using vokpack::get32;

TEST(VersionInfo, FieldsAreCheckedAsTheyAreGiven) {
  struct Case {
    const char* field;
    const char* refusal;  // nullptr: taken
  };
  const Case cases[] = {
      {"FileVersion=1.4.2.17", nullptr},
      {"fileversion=1", nullptr},
      {"ProductVersion=65535.0.0.65535", nullptr},
      {"CompanyName=Acme Ltd. = and more", nullptr},
      {"Comments=", nullptr},
      {"Vendor=Acme", "unknown version key Vendor (known: CompanyName, "},
      {"=1.0", "takes KEY=VALUE"},
      {"ProductName", "takes KEY=VALUE"},
      {"FileVersion=1.2.3.4.5", "FileVersion must be one to four dotted numbers"},
      {"FileVersion=1..2", "dotted numbers"},
      {"FileVersion=v1.2", "dotted numbers"},
      {"FileVersion=65536", "dotted numbers"},
      {"FileVersion=", "dotted numbers"},
      {"ProductVersion=1.2-beta", "ProductVersion must be"},
      {"ProductName=\xC3", "is not UTF-8 text"},
  };
  for (const Case& c : cases) {
    VersionInfo info;
    const vokpack::WriterError e = vokpack::addVersionField(c.field, info);
    if (!c.refusal) {
      EXPECT_FALSE(e) << c.field << ": " << e.message;
      continue;
    }
    ASSERT_TRUE(e) << c.field;
    EXPECT_NE(e.message.find(c.refusal), std::string::npos) << e.message;
  }
  VersionInfo info;
  ASSERT_FALSE(vokpack::addVersionField("productversion=2.5", info));
  ASSERT_FALSE(vokpack::addVersionField("ProductName=One", info));
  ASSERT_FALSE(vokpack::addVersionField("CompanyName=Acme", info));
  ASSERT_FALSE(vokpack::addVersionField("PRODUCTNAME=Two", info));  // a later value replaces
  EXPECT_EQ(info.productVersion, 0x0002000500000000u);
  ASSERT_EQ(info.fields.size(), 3u);
  EXPECT_EQ(info.fields[0].first, "CompanyName");
  EXPECT_EQ(info.fields[1].first, "ProductName");
  EXPECT_EQ(info.fields[1].second, u"Two");
  EXPECT_EQ(info.fields[2].first, "ProductVersion");
}

// One block of the tree as the version calls read it.
struct Block {
  size_t length, valueLength, type;
  std::u16string key;
  size_t valueAt, childrenAt, end;
};

Block blockAt(const Bytes& b, size_t at) {
  Block k{get16(b, at), get16(b, at + 2), get16(b, at + 4), {}, 0, 0, 0};
  size_t p = at + 6;
  for (; get16(b, p); p += 2) k.key += char16_t(get16(b, p));
  k.valueAt = (p + 2 + 3) & ~size_t(3);
  const size_t valueBytes = k.type == 1 ? 2 * k.valueLength : k.valueLength;
  k.childrenAt = (k.valueAt + valueBytes + 3) & ~size_t(3);
  k.end = at + k.length;
  return k;
}

std::vector<Block> childrenOf(const Bytes& b, const Block& parent) {
  std::vector<Block> out;
  for (size_t at = parent.childrenAt; at < parent.end; at = (at + out.back().length + 3) & ~size_t(3)) {
    out.push_back(blockAt(b, at));
    EXPECT_LE(out.back().end, parent.end);
  }
  return out;
}

TEST(VersionInfo, TheResourceIsTheTreeTheVersionCallsWalk) {
  VersionInfo info;
  for (const char* f : {"FileVersion=1.4.2", "ProductName=Täst", "CompanyName=Acme", "LegalCopyright=(c) 2024"})
    ASSERT_FALSE(vokpack::addVersionField(f, info));
  const Bytes r = vokpack::versionResource(info, 0x0407);

  const Block root = blockAt(r, 0);
  EXPECT_EQ(root.key, u"VS_VERSION_INFO");
  EXPECT_EQ(root.length, r.size());
  ASSERT_EQ(root.valueLength, 52u);
  EXPECT_EQ(root.valueAt % 4, 0u);
  EXPECT_EQ(get32(r, root.valueAt), 0xFEEF04BDu);
  EXPECT_EQ(get32(r, root.valueAt + 8), 0x00010004u);   // file version 1.4
  EXPECT_EQ(get32(r, root.valueAt + 12), 0x00020000u);  // .2.0
  EXPECT_EQ(get32(r, root.valueAt + 16), 0x00010004u);  // the product version follows it
  const std::vector<Block> top = childrenOf(r, root);
  ASSERT_EQ(top.size(), 2u);
  EXPECT_EQ(top[0].key, u"StringFileInfo");
  const std::vector<Block> tables = childrenOf(r, top[0]);
  ASSERT_EQ(tables.size(), 1u);
  EXPECT_EQ(tables[0].key, u"040704B0");
  std::map<std::u16string, std::u16string> strings;
  for (const Block& s : childrenOf(r, tables[0])) {
    std::u16string value;
    for (size_t i = 0; i + 1 < s.valueLength; ++i) value += char16_t(get16(r, s.valueAt + 2 * i));
    EXPECT_EQ(get16(r, s.valueAt + 2 * (s.valueLength - 1)), 0);  // the count includes the ending zero
    strings[s.key] = value;
  }
  const std::map<std::u16string, std::u16string> expected = {
      {u"CompanyName", u"Acme"}, {u"FileVersion", u"1.4.2"}, {u"LegalCopyright", u"(c) 2024"}, {u"ProductName", u"Täst"}};
  EXPECT_EQ(strings, expected);
  EXPECT_EQ(top[1].key, u"VarFileInfo");
  const std::vector<Block> vars = childrenOf(r, top[1]);
  ASSERT_EQ(vars.size(), 1u);
  EXPECT_EQ(vars[0].key, u"Translation");
  EXPECT_EQ(vars[0].type, 0u);
  EXPECT_EQ(get32(r, vars[0].valueAt), 0x04B00407u);
}

}  // namespace
