// Text encodings: the UTF-8 decoder of archive names, archive byte order of UTF-16,
// the case-insensitive name comparison, and the bounded UTF-16 string helpers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fsys/Encoding.h"

namespace {

std::u16string decodeUtf8(const std::string& bytes, size_t destUnits, bool* complete = nullptr) {
  std::vector<wchar16> dest(destUnits + 1, 0xBEEF);  // one guard unit past the end
  const bool whole = utf8ToWide(bytes.c_str(), dest.data(), destUnits);
  EXPECT_EQ(dest[destUnits], 0xBEEF) << "wrote past the destination";
  if (complete != nullptr) *complete = whole;
  return std::u16string(dest.data());
}

struct Utf8Case {
  const char* label;
  std::string bytes;
  size_t destUnits;
  std::u16string expected;
  bool complete;
};

TEST(Utf8ToWide, DecodesUntilTheFirstFaultOrFullDestination) {
  const Utf8Case cases[] = {
      {"two-byte form", "a\xC3\xA9", 8, u"a\u00E9", true},
      {"three-byte form", "\xE2\x82\xAC!", 8, u"\u20AC!", true},
      {"surrogate pair", "\xF0\x9F\x98\x80", 8, u"\xD83D\xDE00", true},
      {"pair and terminator need three units", "\xF0\x9F\x98\x80", 3, u"\xD83D\xDE00", true},
      {"no room for the pair", "\xF0\x9F\x98\x80", 2, u"", false},
      {"no room for the pair after a unit", "a\xF0\x9F\x98\x80", 3, u"a", false},
      {"lone continuation byte ends it", "a\x80" "b", 8, u"a", false},
      {"missing continuation byte ends it", "ab\xC3", 8, u"ab", false},
      {"continuation replaced by ASCII", "a\xE2\x82z", 8, u"a", false},
      {"byte 0xF8 ends it", "a\xF8\x80\x80\x80\x80", 8, u"a", false},
      {"above U+10FFFF ends it", "a\xF4\x90\x80\x80", 8, u"a", false},
      {"largest code point", "\xF4\x8F\xBF\xBF", 8, u"\xDBFF\xDFFF", true},
      {"destination full", "abcdef", 4, u"abc", false},
      {"destination of one unit", "abc", 1, u"", false},
  };
  for (const Utf8Case& c : cases) {
    bool complete = false;
    EXPECT_EQ(decodeUtf8(c.bytes, c.destUnits, &complete), c.expected) << c.label;
    EXPECT_EQ(complete, c.complete) << c.label;
  }
}

TEST(Utf8ToWide, OverlongFormsAreDecodedAsTheyStand) {
  // C0 80 is an overlong zero: the unit 0 ends the text right there.
  wchar16 dest[8] = {1, 1, 1, 1};
  utf8ToWide("\xC0\x80x", dest, 8);
  EXPECT_EQ(dest[0], 0);
  // An overlong '.' decodes to '.', so names must be made safe after decoding.
  EXPECT_EQ(decodeUtf8("\xC0\xAE\xC0\xAE", 8), u"..");
}

TEST(WideToUtf8, EncodesEveryFormAndStopsWhereTheDestinationEnds) {
  struct Case {
    const char* label;
    std::u16string wide;
    size_t destSize;
    std::string expected;
    bool complete;
  } cases[] = {
      {"ASCII", u"ab", 8, "ab", true},
      {"two, three and four bytes", u"\u00E9\u20AC\xD83D\xDE00", 16,
       "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", true},
      {"lone surrogates", u"\xDC00" u"a\xD800", 8, "?a?", true},
      {"no room for a whole character", u"a\u20AC", 4, "a", false},
      {"exactly room", u"a\u20AC", 5, "a\xE2\x82\xAC", true},
  };
  for (const Case& c : cases) {
    std::vector<char> dest(c.destSize + 1, '#');  // one guard byte past the end
    EXPECT_EQ(wideToUtf8(c.wide.c_str(), dest.data(), c.destSize), c.complete) << c.label;
    EXPECT_EQ(std::string(dest.data()), c.expected) << c.label;
    EXPECT_EQ(dest[c.destSize], '#') << c.label;
  }
}

TEST(ArchiveByteOrder, UnitsAreStoredLowByteFirst) {
  const uint8_t bytes[] = {0x41, 0x00, 0xAC, 0x20, 0x3D, 0xD8};
  wchar16 units[3];
  bytesToUnits(bytes, units, 3);
  EXPECT_EQ(units[0], 0x0041);
  EXPECT_EQ(units[1], 0x20AC);
  EXPECT_EQ(units[2], 0xD83D);
  uint8_t back[6] = {};
  unitsToBytes(units, back, 3);
  EXPECT_EQ(std::vector<uint8_t>(back, back + 6), std::vector<uint8_t>(bytes, bytes + 6));
}

TEST(NameComparison, IgnoresCaseOverWholeTextsOrPrefixes) {
  EXPECT_TRUE(sameTextNoCase("README.TXT", "readme.txt"));
  EXPECT_FALSE(sameTextNoCase("readme.txt", "readme.txt2"));
  EXPECT_FALSE(sameTextNoCase("a", ""));
  EXPECT_TRUE(samePrefixNoCase("__VOK_temp", "__vok_", 6));
  EXPECT_FALSE(samePrefixNoCase("__vox_temp", "__vok_", 6));
}

TEST(PlainAscii, OnlySpaceToDelCount) {
  EXPECT_TRUE(isPlainAscii("readme.txt"));
  EXPECT_TRUE(isPlainAscii(" ~\x7F"));
  EXPECT_TRUE(isPlainAscii(""));
  EXPECT_FALSE(isPlainAscii("caf\xC3\xA9"));
  EXPECT_FALSE(isPlainAscii("tab\there"));
  EXPECT_TRUE(isPlainAscii(u"readme.txt"));
  EXPECT_FALSE(isPlainAscii(u"caf\u00E9"));
  EXPECT_FALSE(isPlainAscii(u"\x80"));
}

TEST(WideStrings, CopiesAndAppendsStayWithinTheirBuffers) {
  wchar16 buffer[6];
  std::fill(std::begin(buffer), std::end(buffer), 0xBEEF);
  wideCopy(buffer, u"abcdefgh", 4);
  EXPECT_EQ(std::u16string(buffer), u"abc");
  EXPECT_EQ(buffer[4], 0xBEEF);
  wideAppend(buffer, u"xyz", 5);
  EXPECT_EQ(std::u16string(buffer), u"abcx");
  EXPECT_EQ(buffer[5], 0xBEEF);
  wideCopyN(buffer, u"hello", 2);
  EXPECT_EQ(std::u16string(buffer), u"he");
  wideCopyN(buffer, u"h", 4);
  EXPECT_EQ(std::u16string(buffer), u"h");
  EXPECT_EQ(wideLength(u"four"), 4u);
}

TEST(WideStrings, SearchesAndNumbers) {
  const wchar16* text = u"a;b;c";
  EXPECT_EQ(wideFind(text, u';'), text + 1);
  EXPECT_EQ(wideFindLast(text, u';'), text + 3);
  EXPECT_EQ(wideFind(text, u'x'), nullptr);
  const wchar16* masked = u"ab?c*";
  EXPECT_EQ(wideFindAny(masked, u"*?"), masked + 2);
  EXPECT_EQ(wideFindAny(u"abc", u"*?"), nullptr);
  EXPECT_EQ(wideToNumber(u"123x4"), 123u);
  EXPECT_EQ(wideToNumber(u"x1"), 0u);
}

// Simulated double-byte code page: 0x81-0x9F and 0xE0-0xFC lead, as in Japanese
// code pages, where a trail byte may be 0x5C, the backslash.
class DoubleByteCodePage : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = currentLeadByteTable();
    LeadByteTable table = {};
    for (int c = 0x81; c <= 0x9F; c++) table.lead[c] = true;
    for (int c = 0xE0; c <= 0xFC; c++) table.lead[c] = true;
    table.doubleByteCodePage = true;
    setLeadByteTable(table);
  }
  void TearDown() override { setLeadByteTable(saved_); }

 private:
  LeadByteTable saved_;
};

TEST_F(DoubleByteCodePage, TrailBytesAreNeverFoundAsCharacters) {
  const char* name = "\x95\x5C\\x\x95\x5C";
  EXPECT_EQ(findChar(name, '\\'), name + 2);
  EXPECT_EQ(findLastChar(name, '\\'), name + 2);
  EXPECT_EQ(findChar("\x95\x5C", '\\'), nullptr);
  EXPECT_EQ(nextChar(name), name + 2);
}

TEST_F(DoubleByteCodePage, ALeadByteBeforeTheTerminatorIsOneByte) {
  const char* name = "a\x95";
  EXPECT_EQ(nextChar(name + 1), name + 2);
  EXPECT_EQ(findChar(name, 0x5C), nullptr);
}

TEST(SingleByteCodePage, LeadFlagsAreIgnored) {
  const LeadByteTable saved = currentLeadByteTable();
  LeadByteTable table = {};
  table.lead[0x95] = true;
  table.doubleByteCodePage = false;
  setLeadByteTable(table);
  const char* name = "\x95\x5C";
  EXPECT_EQ(nextChar(name), name + 1);
  EXPECT_EQ(findChar(name, '\\'), name + 1);
  setLeadByteTable(saved);
}

}  // namespace
