// NameList keeps wide forms only for the texts that have one, in step with the narrow
// texts.
#include <gtest/gtest.h>

#include <string>

#include "fsys/NameList.h"

namespace {

TEST(NameList, WideFormsStayWithTheirOwnText) {
  NameList list;
  list.AddName("first", nullptr);
  list.AddName("second", u"");  // an empty wide form is not kept
  list.AddName("third", u"dritte");
  list.AddName("fourth", nullptr);
  const char* narrow;
  const wchar16* wide;
  const char* expectNarrow[] = {"first", "second", "third", "fourth"};
  const char16_t* expectWide[] = {nullptr, nullptr, u"dritte", nullptr};
  for (int i = 0; i < 4; i++) {
    ASSERT_TRUE(list.NextName(&narrow, &wide)) << i;
    EXPECT_STREQ(narrow, expectNarrow[i]);
    if (expectWide[i] == nullptr)
      EXPECT_EQ(wide, nullptr) << i;
    else
      EXPECT_EQ(std::u16string(wide), std::u16string(expectWide[i]));
  }
  EXPECT_FALSE(list.NextName(&narrow, &wide));
  list.RewindNames();
  ASSERT_TRUE(list.NextName(&narrow, &wide));
  EXPECT_STREQ(narrow, "first");
}

TEST(NameList, NextNameIntoCutsToTheBuffer) {
  NameList list;
  list.AddName("abcdefgh", u"wide");
  char narrow[5];
  wchar16 wide[5];
  ASSERT_TRUE(list.NextNameInto(wide, narrow, sizeof narrow));
  EXPECT_STREQ(narrow, "abcd");
  EXPECT_EQ(std::u16string(wide), u"wide");
}

TEST(NameList, GrowsPastManyNames) {
  NameList list;
  for (int i = 0; i < 5000; i++) list.AddName(std::to_string(i).c_str(), i % 3 ? nullptr : u"w");
  EXPECT_EQ(list.count(), 5000);
  const char* narrow;
  const wchar16* wide;
  int seen = 0, wides = 0;
  while (list.NextName(&narrow, &wide)) {
    EXPECT_EQ(std::string(narrow), std::to_string(seen));
    wides += wide != nullptr;
    seen++;
  }
  EXPECT_EQ(seen, 5000);
  EXPECT_EQ(wides, 1667);
}

}  // namespace
