// The installer's identity in a copy of the module: icon, picture and version land in
// its resources, everything else stays; bad input leaves no half-made module.
#include <gtest/gtest.h>

#include "ModuleIdentity.h"
#include "PeImage.h"
#include "TestPrograms.h"

namespace {

using vokpack::Bytes;
using vokpack::IdentityRequest;
using vokpack::IdentitySizes;
using vokpack::ResourceTree;

Bytes tinyIcon() {
  Bytes f = {0, 0, 1, 0, 1, 0, 16, 16, 0, 0, 1, 0, 32, 0};
  Bytes image;
  vokpack::put32(image, 40);
  vokpack::put32(image, 16);
  vokpack::put32(image, 32);
  vokpack::put16(image, 1);
  vokpack::put16(image, 32);
  image.resize(40 + 16 * 16 * 4 + 16 * 4, 0x33);
  for (size_t i = 16; i < 40; ++i) image[i] = 0;
  vokpack::put32(f, uint32_t(image.size()));
  vokpack::put32(f, 22);
  vokpack::putBytes(f, image);
  return f;
}

Bytes plainPicture() {
  Bytes f = {'B', 'M'};
  const size_t rows = 92 * 302;  // 8 bits per pixel, rows of 92 bytes
  vokpack::put32(f, uint32_t(54 + 8 + rows));
  vokpack::put32(f, 0);
  vokpack::put32(f, 54 + 8);
  for (uint32_t v : {40u, 91u, 302u}) vokpack::put32(f, v);
  vokpack::put16(f, 1);
  vokpack::put16(f, 8);
  for (uint32_t v : {0u, uint32_t(rows), 0u, 0u, 2u, 0u}) vokpack::put32(f, v);
  for (uint32_t c : {0x000000u, 0xFFFFFFu}) vokpack::put32(f, c);
  f.resize(f.size() + rows, 1);
  return f;
}

ResourceTree treeOf(const Bytes& program) {
  vokpack::ResourceSection section;
  EXPECT_FALSE(vokpack::readResourceSection(program, section));
  ResourceTree tree;
  EXPECT_FALSE(ResourceTree::read(section.bytes, section.address, tree));
  return tree;
}

TEST(ModuleIdentity, IconPictureAndVersionReplaceTheModulesOwn) {
  const ResourceTree original = vokpack_test::moduleLikeTree();
  const Bytes module = vokpack_test::makeProgram(original);
  IdentityRequest request;
  request.icon = tinyIcon();
  request.sidePicture = plainPicture();
  ASSERT_FALSE(vokpack::addVersionField("FileVersion=3.1", request.version));
  request.language = 0x040D;
  Bytes out;
  IdentitySizes sizes;
  ASSERT_FALSE(vokpack::applyIdentity(module, request, out, sizes));

  const ResourceTree tree = treeOf(out);
  EXPECT_EQ(tree.find(vokpack::kResourceIcon, 1)->data, Bytes(request.icon->begin() + 22, request.icon->end()));
  EXPECT_EQ(tree.find(vokpack::kResourceIcon, 2), nullptr);
  EXPECT_EQ(tree.find(vokpack::kResourceBitmap, 101)->data,
            Bytes(request.sidePicture->begin() + 14, request.sidePicture->end()));
  const vokpack::Resource* version = tree.find(vokpack::kResourceVersion, 1);
  ASSERT_NE(version, nullptr);
  EXPECT_EQ(version->language, 0x040D);
  EXPECT_EQ(sizes.icon, request.icon->size() - 22);
  EXPECT_EQ(sizes.sidePicture, request.sidePicture->size() - 14);
  EXPECT_EQ(sizes.version, version->data.size());
  // The manifest, dialog and strings are as they were.
  for (const vokpack::Resource& r : original.resources())
    if (r.type.id == vokpack::kResourceManifest || r.type.id == 5 || r.type.id == 6) {
      bool kept = false;
      for (const vokpack::Resource& n : tree.resources()) kept |= n.type == r.type && n.name == r.name && n.data == r.data;
      EXPECT_TRUE(kept) << "type " << r.type.id;
    }
  // The same request gives the same bytes.
  Bytes again;
  ASSERT_FALSE(vokpack::applyIdentity(module, request, again, sizes));
  EXPECT_EQ(again, out);
}

TEST(ModuleIdentity, BadInputIsRefusedBeforeTheModuleIsTouched) {
  const Bytes module = vokpack_test::makeProgram(vokpack_test::moduleLikeTree());
  struct Case {
    const char* what;
    IdentityRequest request;
    Bytes module;
    const char* message;
  };
  IdentityRequest notIcon, notPicture, onLinux;
  notIcon.iconName = "logo.png";
  notIcon.icon = Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  notPicture.sidePictureName = "side.ico";
  notPicture.sidePicture = tinyIcon();
  onLinux.icon = tinyIcon();
  const Case cases[] = {
      {"a PNG given as icon", notIcon, module, "logo.png is not an icon file"},
      {"an icon given as picture", notPicture, module, "side.ico is not a BMP picture"},
      {"the Linux module", onLinux, Bytes{0x7F, 'E', 'L', 'F', 1, 1, 1, 0}, "resources cannot be read"},
  };
  for (const Case& c : cases) {
    Bytes out = {1, 2, 3};
    IdentitySizes sizes;
    const vokpack::WriterError e = vokpack::applyIdentity(c.module, c.request, out, sizes);
    ASSERT_TRUE(e) << c.what;
    EXPECT_NE(e.message.find(c.message), std::string::npos) << e.message;
    EXPECT_EQ(out, (Bytes{1, 2, 3})) << c.what;
  }
}

}  // namespace
