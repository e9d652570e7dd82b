// The layout checks of "ACL" and "STM" data: a descriptor passes only when every part
// lies inside it, a stream name only when it names a stream and nothing else.
#include <gtest/gtest.h>

#include <string>

#include "archive/ServiceBlocks.h"
#include "support/SecurityDescriptors.h"

namespace {

using testsd::Bytes;

bool valid(const Bytes& d) { return isSelfRelativeDescriptor(d.data(), d.size()); }

void put32At(Bytes& d, size_t at, uint32_t v) {
  for (int i = 0; i < 4; i++) d[at + i] = uint8_t(v >> (8 * i));
}

TEST(SecurityDescriptorLayout, WellFormedDescriptorsPass) {
  EXPECT_TRUE(valid(testsd::sampleDescriptor()));
  // Every part absent, a NULL DACL (present without a list), an audit list, an empty list.
  EXPECT_TRUE(valid(testsd::descriptor(std::nullopt, std::nullopt, std::nullopt)));
  Bytes nullDacl = testsd::descriptor(testsd::users(), std::nullopt, std::nullopt);
  nullDacl[2] |= 0x04;
  EXPECT_TRUE(valid(nullDacl));
  EXPECT_TRUE(valid(testsd::descriptor(testsd::users(), testsd::users(), testsd::acl({}),
                                       testsd::acl({testsd::auditAce(0x1F01FF, testsd::everyone())}))));
}

// Each case breaks the sample (owner at 20, group at 36, DACL at 52: 8-byte list header,
// then one 20-byte entry) in one way that would let a reader run past the data.
TEST(SecurityDescriptorLayout, PartsOutsideTheDataAreRefused) {
  const Bytes sample = testsd::sampleDescriptor();
  ASSERT_EQ(sample.size(), 80u);
  struct Case {
    const char* what;
    void (*breakIt)(Bytes&);
  } cases[] = {
      {"cut inside the list", [](Bytes& d) { d.resize(d.size() - 1); }},
      {"cut inside the header", [](Bytes& d) { d.resize(19); }},
      {"absolute (not self-relative)", [](Bytes& d) { d[3] &= 0x7F; }},
      {"unknown revision", [](Bytes& d) { d[0] = 2; }},
      {"owner offset past the end", [](Bytes& d) { put32At(d, 4, 80); }},
      {"owner offset inside the header", [](Bytes& d) { put32At(d, 4, 8); }},
      {"owner offset near 4 GB", [](Bytes& d) { put32At(d, 4, 0xFFFFFFF8u); }},
      {"group SID claims 15 sub-authorities", [](Bytes& d) { d[37] = 15; }},
      {"SID claims 16 sub-authorities", [](Bytes& d) { d[21] = 16; }},
      {"SID of another revision", [](Bytes& d) { d[20] = 2; }},
      {"list longer than the data", [](Bytes& d) { d[54] = 29; }},
      {"list shorter than its header", [](Bytes& d) { d[54] = 4; }},
      {"entry longer than the list", [](Bytes& d) { d[62] = 24; }},
      {"entry of size 0", [](Bytes& d) { d[62] = 0; }},
      {"more entries than the list holds", [](Bytes& d) { d[56] = 2; }},
      {"list of an unknown revision", [](Bytes& d) { d[52] = 3; }},
  };
  for (const Case& c : cases) {
    Bytes d = sample;
    c.breakIt(d);
    EXPECT_FALSE(valid(d)) << c.what;
  }
}

TEST(SecurityDescriptorLayout, ListOffsetsCountOnlyWhenPresent) {
  Bytes d = testsd::descriptor(testsd::users(), std::nullopt, std::nullopt);
  put32At(d, 12, 0x7FFFFFFF);  // SACL offset, no "SACL present" bit
  put32At(d, 16, 0x7FFFFFFF);  // DACL offset, no "DACL present" bit
  EXPECT_TRUE(valid(d));
  d[2] |= 0x10;
  EXPECT_FALSE(valid(d));
}

TEST(SecurityDescriptorLayout, NoDataAndOversizedDataAreRefused) {
  EXPECT_FALSE(isSelfRelativeDescriptor(nullptr, 0));
  Bytes big = testsd::sampleDescriptor();
  big.resize(kMaxDescriptorSize + 1);
  EXPECT_FALSE(valid(big));
}

TEST(StreamName, OnlyTheNameOfAStreamPasses) {
  struct Case {
    std::u16string name;
    bool ok;
  } cases[] = {
      {u":s:$DATA", true},
      {u":s", true},
      {u":zone.identifier:$DATA", true},
      {u":\u03a9", true},
      {u"s:$DATA", false},         // no leading colon: another file beside the target
      {u"::$DATA", false},         // the main data of the file itself
      {u":", false},
      {u":s:", false},
      {u":a:b:c", false},
      {u":..\\..\\x", false},      // a path out of the destination
      {u":a/b", false},
      {std::u16string(u":a\0b", 4), false},
      {u"", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(isStreamName(c.name.data(), c.name.size()), c.ok) << std::string(c.name.begin(), c.name.end());
}

TEST(StreamName, ExtraDataIsLittleEndianUnitsAndAnOddByteIsDropped) {
  const uint8_t extra[] = {':', 0, 0xA9, 0x03, 'x'};
  ASSERT_EQ(streamNameUnits(sizeof extra), 2u);
  wchar16 name[2];
  streamNameFromExtra(extra, 2, name);
  EXPECT_EQ(name[0], u':');
  EXPECT_EQ(name[1], u'\u03a9');
}

}  // namespace
