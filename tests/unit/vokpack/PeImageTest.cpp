// A new resource section in a program file: the headers, the section table and the
// relocations behind the resources follow it; programs it cannot be done to are refused.
#include <gtest/gtest.h>

#include "PeImage.h"
#include "ResourceTree.h"
#include "TestPrograms.h"

namespace {

using vokpack::Bytes;
using vokpack::ResourceTree;
using vokpack_test::kResourceAddress;
using vokpack_test::makeProgram;
using vokpack_test::ProgramShape;
using vokpack::get32;

constexpr size_t kOptional = 0x40 + 24;
constexpr size_t kSections = kOptional + 0xE0;

uint32_t sectionField(const Bytes& b, int index, size_t field) { return get32(b, kSections + 40 * size_t(index) + field); }

TEST(PeImage, LargerResourcesMoveTheRelocationsAndTheSizes) {
  const ResourceTree small = vokpack_test::moduleLikeTree();
  const Bytes program = makeProgram(small);
  ResourceTree large = small;
  large.put(vokpack::Resource{vokpack::ResourceKey::number(2), vokpack::ResourceKey::number(101), 0x0409, 0,
                              Bytes(0x2345, 0xAB)});
  const Bytes section = large.write(kResourceAddress);
  Bytes out;
  ASSERT_FALSE(vokpack::replaceResourceSection(program, section, out));

  // The resource section: same place, new sizes (raw size to the file alignment).
  EXPECT_EQ(sectionField(out, 1, 12), kResourceAddress);
  EXPECT_EQ(sectionField(out, 1, 8), section.size());
  EXPECT_EQ(sectionField(out, 1, 16), (section.size() + 0x1FF) & ~size_t(0x1FF));
  EXPECT_EQ(get32(out, kOptional + 96 + 16), kResourceAddress);
  EXPECT_EQ(get32(out, kOptional + 96 + 20), section.size());
  // The relocations: the next free page after the resources, at the next file position,
  // their bytes unchanged, their directory entry along with them.
  const uint32_t relocAddress = kResourceAddress + uint32_t((section.size() + 0xFFF) & ~size_t(0xFFF));
  EXPECT_EQ(sectionField(out, 2, 12), relocAddress);
  EXPECT_EQ(get32(out, kOptional + 96 + 40), relocAddress);
  const uint32_t relocAt = sectionField(out, 2, 20);
  EXPECT_EQ(relocAt, sectionField(out, 1, 20) + sectionField(out, 1, 16));
  EXPECT_EQ(get32(out, relocAt), 0x1000u);
  EXPECT_EQ(out.size(), relocAt + 0x200u);
  // Image size, initialized data and checksum.
  EXPECT_EQ(get32(out, kOptional + 56), relocAddress + 0x1000);
  EXPECT_EQ(get32(out, kOptional + 8) - get32(program, kOptional + 8),
            sectionField(out, 1, 16) - sectionField(program, 1, 16));
  EXPECT_EQ(get32(out, kOptional + 64), vokpack::peChecksum(out));
  EXPECT_NE(get32(out, kOptional + 64), get32(program, kOptional + 64));
  // The code section and the headers before the section table are as they were.
  EXPECT_TRUE(std::equal(program.begin() + 0x200, program.begin() + 0x400, out.begin() + 0x200));

  // And back: the original section gives the original program.
  vokpack::ResourceSection read;
  ASSERT_FALSE(vokpack::readResourceSection(out, read));
  EXPECT_EQ(read.address, kResourceAddress);
  Bytes again;
  ASSERT_FALSE(vokpack::replaceResourceSection(out, small.write(kResourceAddress), again));
  EXPECT_EQ(again, program);
}

TEST(PeImage, AnEmptyChecksumStaysEmpty) {
  ProgramShape shape;
  shape.checksum = false;
  const ResourceTree tree = vokpack_test::moduleLikeTree();
  Bytes out;
  ASSERT_FALSE(vokpack::replaceResourceSection(makeProgram(tree, shape), tree.write(kResourceAddress), out));
  EXPECT_EQ(get32(out, kOptional + 64), 0u);
}

TEST(PeImage, ProgramsThatCannotTakeNewResourcesAreRefused) {
  const ResourceTree tree = vokpack_test::moduleLikeTree();
  struct Case {
    const char* what;
    ProgramShape shape;
    const char* message;
  };
  ProgramShape signedOne, withOverlay, codeBehind;
  signedOne.signedProgram = true;
  withOverlay.overlay = 100;
  codeBehind.codeAfterResources = true;
  const Case cases[] = {
      {"signed", signedOne, "the module is signed"},
      {"an archive already appended", withOverlay, "100 bytes after its last section"},
      {"code behind the resources", codeBehind, "followed by a section other than the relocations"},
  };
  for (const Case& c : cases) {
    Bytes out;
    const vokpack::WriterError e = vokpack::replaceResourceSection(makeProgram(tree, c.shape), tree.write(kResourceAddress), out);
    ASSERT_TRUE(e) << c.what;
    EXPECT_NE(e.message.find(c.message), std::string::npos) << e.message;
  }
  const Bytes good = makeProgram(tree);
  struct Damage {
    const char* what;
    size_t at;
    uint32_t value;
  };
  const Damage damages[] = {
      {"no MZ", 0, 0x0000},
      {"PE header beyond the end", 60, 0x7FFFFF00},
      {"no resource directory", kOptional + 96 + 16, 0},
      {"resources inside a section", kOptional + 96 + 16, kResourceAddress + 8},
      {"a section beyond the file", kSections + 40 + 20, 0x100000},
      {"odd file alignment", kOptional + 36, 0x300},
  };
  for (const Damage& d : damages) {
    Bytes damaged = good;
    vokpack::poke16(damaged, d.at, uint16_t(d.value));
    vokpack::poke16(damaged, d.at + 2, uint16_t(d.value >> 16));
    vokpack::ResourceSection section;
    const vokpack::WriterError e = vokpack::readResourceSection(damaged, section);
    ASSERT_TRUE(e) << d.what;
    EXPECT_NE(e.message.find("cannot be read"), std::string::npos) << e.message;
  }
}

TEST(PeImage, ChecksumAddsWordsWithCarriesAndTheLength) {
  EXPECT_EQ(vokpack::peChecksum(Bytes{1, 2, 3}), 0x0201u + 0x03u + 3u);
  EXPECT_EQ(vokpack::peChecksum(Bytes{0xFF, 0xFF, 0x02, 0x00}), 0x0002u + 4u);  // 0x10001 folds to 2
}

}  // namespace
