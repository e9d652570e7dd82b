// Texts by name from the one string table.
#include <gtest/gtest.h>

#include <type_traits>

#include "ui/Text.h"

namespace {

// A bare number is not a text id: LoadText(1110) does not compile.
static_assert(!std::is_invocable_v<decltype(LoadText), int>, "LoadText takes a TextId only");
static_assert(std::is_invocable_v<decltype(LoadText), TextId>, "LoadText takes a TextId");

TEST(Text, NamesReachTheirTableTexts) {
  EXPECT_STREQ(BuiltinText(kTextCannotOpen), "Cannot open %s");
  EXPECT_STREQ(BuiltinText(kTextHelpLast), "created automatically before extraction.</lI></ul>");
  EXPECT_EQ(kTextHelpLast - kTextHelpFirst, 5);
  // Ids without a built-in text give an empty one.
  EXPECT_STREQ(LoadText(kTextNameNotCreatable), "");
  EXPECT_STREQ(LoadText(kTextSeekError), "");
}

}  // namespace
