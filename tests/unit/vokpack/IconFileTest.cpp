// Icon files made into the module's icon group: every image as it is, the group naming
// them, the old images gone; files that are not icons are refused with the reason.
#include <gtest/gtest.h>

#include "IconFile.h"
#include "TestPrograms.h"

namespace {

using vokpack::Bytes;
using vokpack::IconImage;
using vokpack::get16;
using vokpack::get32;

// A bitmap image: its header says twice the height (colour rows and mask rows).
Bytes bitmapImage(uint32_t size, uint16_t bits) {
  Bytes d;
  vokpack::put32(d, 40);
  vokpack::put32(d, size);
  vokpack::put32(d, 2 * size);
  vokpack::put16(d, 1);
  vokpack::put16(d, bits);
  d.resize(40 + size * size * bits / 8 + size * 4, 0x5A);
  vokpack::poke16(d, 16, 0);  // compression: none
  vokpack::poke16(d, 18, 0);
  return d;
}

Bytes pngImage(uint32_t size) {
  Bytes d = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  for (int shift = 24; shift >= 0; shift -= 8) d.push_back(uint8_t(size >> shift));
  for (int shift = 24; shift >= 0; shift -= 8) d.push_back(uint8_t(size >> shift));
  d.resize(60, 0);
  return d;
}

struct Entry {
  uint8_t size;
  uint16_t bits;
  Bytes data;
};

Bytes iconFile(const std::vector<Entry>& entries) {
  Bytes f;
  vokpack::put16(f, 0);
  vokpack::put16(f, 1);
  vokpack::put16(f, uint16_t(entries.size()));
  uint32_t offset = uint32_t(6 + 16 * entries.size());
  for (const Entry& e : entries) {
    vokpack::put8(f, e.size);
    vokpack::put8(f, e.size);
    vokpack::put16(f, 0);
    vokpack::put16(f, 1);
    vokpack::put16(f, e.bits);
    vokpack::put32(f, uint32_t(e.data.size()));
    vokpack::put32(f, offset);
    offset += uint32_t(e.data.size());
  }
  for (const Entry& e : entries) vokpack::putBytes(f, e.data);
  return f;
}

TEST(IconFile, EveryImageReplacesTheModulesIconGroup) {
  const Bytes file = iconFile({{16, 32, bitmapImage(16, 32)}, {48, 8, bitmapImage(48, 8)}, {0, 32, pngImage(256)}});
  std::vector<IconImage> images;
  ASSERT_FALSE(vokpack::readIconFile(file, "app.ico", images));
  ASSERT_EQ(images.size(), 3u);

  vokpack::ResourceTree tree = vokpack_test::moduleLikeTree();
  // An icon that is not the program icon's (another group's) stays.
  tree.put(vokpack::Resource{vokpack::ResourceKey::number(3), vokpack::ResourceKey::number(7), 0x0409, 0, Bytes{7}});
  vokpack::replaceIconGroup(tree, 100, images);

  const vokpack::Resource* group = tree.find(vokpack::kResourceGroupIcon, 100);
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->language, 0x0409);
  const Bytes& g = group->data;
  ASSERT_EQ(g.size(), 6u + 14 * 3);
  EXPECT_EQ(get16(g, 4), 3);
  const uint8_t sizes[] = {16, 48, 0};
  const uint16_t bits[] = {32, 8, 32};
  for (size_t i = 0; i < 3; ++i) {
    const size_t at = 6 + 14 * i;
    EXPECT_EQ(g[at], sizes[i]);
    EXPECT_EQ(get16(g, at + 6), bits[i]);
    EXPECT_EQ(get32(g, at + 8), images[i].data.size());
    const vokpack::Resource* image = tree.find(vokpack::kResourceIcon, get16(g, at + 12));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->data, images[i].data);  // PNG kept as it is
  }
  size_t icons = 0;
  for (const vokpack::Resource& r : tree.resources()) icons += r.type.id == vokpack::kResourceIcon;
  EXPECT_EQ(icons, 4u);  // the three new ones and the other group's; the two old ones are gone
  EXPECT_NE(tree.find(vokpack::kResourceIcon, 7), nullptr);
}

TEST(IconFile, FilesThatAreNotIconsAreRefused) {
  Bytes compressed = bitmapImage(16, 8);
  compressed[16] = 1;
  Bytes cut = iconFile({{16, 32, bitmapImage(16, 32)}});
  cut.resize(cut.size() - 1);
  struct Case {
    const char* what;
    Bytes file;
    const char* message;
  };
  const Case cases[] = {
      {"a BMP file", Bytes{'B', 'M', 0, 0, 0, 0, 0, 0}, "does not start with an icon directory"},
      {"a cursor file", Bytes{0, 0, 2, 0, 1, 0}, "does not start with an icon directory"},
      {"no image", Bytes{0, 0, 1, 0, 0, 0}, "holds no image"},
      {"directory cut short", Bytes{0, 0, 1, 0, 2, 0, 16, 16}, "directory is cut short"},
      {"image outside the file", cut, "image 1 lies outside the file"},
      {"image size differs", iconFile({{32, 32, bitmapImage(16, 32)}}), "size differs from its entry"},
      {"PNG size differs", iconFile({{0, 32, pngImage(128)}}), "PNG image whose size differs"},
      {"compressed bitmap", iconFile({{16, 8, compressed}}), "compressed bitmap"},
      {"neither", iconFile({{16, 8, Bytes(50, 0)}}), "neither a bitmap nor PNG"},
  };
  for (const Case& c : cases) {
    std::vector<IconImage> images;
    const vokpack::WriterError e = vokpack::readIconFile(c.file, "x.ico", images);
    ASSERT_TRUE(e) << c.what;
    EXPECT_EQ(e.kind, vokpack::WriterError::kUsage);
    EXPECT_NE(e.message.find("x.ico is not an icon file"), std::string::npos) << e.message;
    EXPECT_NE(e.message.find(c.message), std::string::npos) << c.what << ": " << e.message;
  }
}

}  // namespace
