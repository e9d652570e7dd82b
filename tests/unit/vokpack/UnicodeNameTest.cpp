// The compressed Unicode part: the encoder's output read back by a decoder written
// from the format's algorithm, on fixed, tricky and random names.
#include <gtest/gtest.h>

#include <random>

#include "TestDecoders.h"
#include "TextForms.h"
#include "UnicodeNameEncoder.h"

using namespace vokpack;
using writertest::decodeUnicodePart;

TEST(UnicodePart, DecoderReadsTheKnownExamples) {
  EXPECT_EQ(decodeUnicodePart(bytesOf("abcdefghij"), {0x01, 0xC0, 0x08}), u"abcdefghij");
  // Correction run: three units, each base byte plus 5 with high byte 4.
  EXPECT_EQ(decodeUnicodePart(bytesOf("abc"), {0x04, 0xC0, 0x81, 0x05}), u"\u0466\u0467\u0468");
}

TEST(UnicodePart, EncoderPicksTheCheapestOperations) {
  struct Case {
    const char* what;
    Bytes base;
    std::u16string name;
    Bytes expected;
  };
  const Case cases[] = {
      {"copy run for a plain name", bytesOf("abcdefghij"), u"abcdefghij", {0x00, 0xC0, 0x08}},
      {"correction run with the high byte", {0xC0, 0xC1, 0xC2}, u"\u0410\u0411\u0412", {0x04, 0xC0, 0x81, 0x50}},
      {"high-byte units against an unrelated base", bytesOf("____"), u"\u4E00\u4E8C\u4E09\u56DB",
       {0x4E, 0x56, 0x00, 0x8C, 0x09, 0xDB, 0x56}},
      {"low units", bytesOf("_"), u"\u00E9", {0x00, 0x00, 0xE9}},
  };
  for (const Case& c : cases) {
    const Bytes got = encodeUnicodePart(c.base, c.name);
    EXPECT_EQ(got, c.expected) << c.what;
    EXPECT_EQ(decodeUnicodePart(c.base, got), c.name) << c.what;
  }
}

TEST(UnicodePart, TrickyNamesComeBackUnchanged) {
  const std::u16string names[] = {
      u"a",
      u"\u00FC",                                       // a single low unit
      u"docs\\\u00E9t\u00E9\\r\u00E9sum\u00E9.txt",    // Latin letters mixed with ASCII runs
      u"\u041F\u0440\u0438\u0432\u0435\u0442.txt",     // Cyrillic: one high byte
      u"\u65E5\u672C\u8A9E\\\u0444\u0430\u0439\u043B",  // two scripts, several high bytes
      u"\U0001F600 smile \U0001F601",                  // surrogate pairs
      u"\u00FF\u01FF\u02FF\u0100",                     // low bytes at the edges
      std::u16string(300, u'x'),                       // longer than one run
      std::u16string(131, u'\u0431'),                  // correction runs over the run limit
      std::u16string(1023, u'\u4E00'),                 // the longest name
  };
  for (const std::u16string& name : names) {
    const Bytes base = toOem(name);
    EXPECT_EQ(decodeUnicodePart(base, encodeUnicodePart(base, name)), name) << utf16ToUtf8(name);
  }
}

TEST(UnicodePart, RandomNamesOverSeveralAlphabetsRoundTrip) {
  std::mt19937 rng(20240611);
  const std::u16string alphabets[] = {u"abcXYZ019._-\\", u"\u00E0\u00E9\u00EE\u00F5\u00FC\u00DF", u"\u0430\u0431\u0432\u0433",
                                      u"\u4E00\u4E8C\u4E09", u"\u3042\u3044"};
  for (int round = 0; round < 2000; ++round) {
    std::u16string name;
    const size_t length = 1 + rng() % 200;
    while (name.size() < length) {
      const std::u16string& a = alphabets[rng() % 5];
      const size_t run = 1 + rng() % 12;
      for (size_t k = 0; k < run && name.size() < length; ++k) name.push_back(a[rng() % a.size()]);
    }
    // Half of the rounds use an unrelated base, as another code page would give.
    Bytes base = toOem(name);
    if (round % 2)
      for (uint8_t& b : base) b = uint8_t(1 + rng() % 255);
    ASSERT_EQ(decodeUnicodePart(base, encodeUnicodePart(base, name)), name) << "round " << round;
  }
}
