// The bounded text copy every fixed-size name buffer is filled with.
#include <gtest/gtest.h>
#include <string.h>

#include "base/TextCopy.h"

namespace {

TEST(CopyText, CutsAtTheBufferTheCountOrTheTerminator) {
  struct Case {
    const char* src;
    size_t destSize;
    size_t count;
    const char* expected;
    bool whole;
  };
  const Case cases[] = {
      {"abc", 8, SIZE_MAX, "abc", true},
      {"abcdef", 4, SIZE_MAX, "abc", false},  // cut to destSize - 1
      {"abc", 4, SIZE_MAX, "abc", true},      // exactly fills the buffer
      {"abcdef", 8, 2, "ab", true},           // a prefix of count bytes
      {"ab", 8, 5, "ab", true},               // the terminator before count
      {"abcdef", 3, 4, "ab", false},
      {"", 1, SIZE_MAX, "", true},
  };
  for (const Case& c : cases) {
    char dest[16];
    memset(dest, 'x', sizeof dest);
    EXPECT_EQ(copyText(dest, c.destSize, c.src, c.count), c.whole) << c.src << " " << c.destSize;
    EXPECT_STREQ(dest, c.expected) << c.src << " " << c.destSize;
    EXPECT_EQ(dest[c.destSize], 'x') << "wrote past the buffer";
  }
}

TEST(CopyText, ReadsNoFurtherThanCountOrTheBuffer) {
  const char field[4] = {'a', 'b', 'c', 'd'};  // a fixed field without a terminator
  char dest[8];
  EXPECT_TRUE(copyText(dest, sizeof dest, field, sizeof field));
  EXPECT_STREQ(dest, "abcd");
  char small[3];
  EXPECT_FALSE(copyText(small, sizeof small, field, sizeof field));
  EXPECT_STREQ(small, "ab");
}

TEST(CopyText, OverlappingSourceAndEmptyBuffer) {
  char text[] = "folder\\name";
  EXPECT_TRUE(copyText(text, sizeof text, text + 7));
  EXPECT_STREQ(text, "name");
  char untouched = 'x';
  EXPECT_FALSE(copyText(&untouched, 0, "abc"));
  EXPECT_EQ(untouched, 'x');
}

}  // namespace
