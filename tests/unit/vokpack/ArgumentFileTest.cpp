// vokpack @FILE: the arguments of a recipe file, line by line.
#include <gtest/gtest.h>

#include "ArgumentFile.h"

namespace {

using Args = std::vector<std::string>;

TEST(ArgumentFile, LinesSplitAtBlanksWithQuotesKeepingThem) {
  struct Case {
    const char* text;
    Args args;
  };
  const Case cases[] = {
      {"sfx\n--sfx vok-sfx.exe\n-o setup.exe\nfiles/.\n", {"sfx", "--sfx", "vok-sfx.exe", "-o", "setup.exe", "files/."}},
      {"--version-info \"ProductName=My Tool\"\r\n", {"--version-info", "ProductName=My Tool"}},
      {"--comment=\"my script.txt\"", {"--comment=my script.txt"}},
      {"\"C:\\\\a \\\"b\\\"\"\n", {"C:\\a \"b\""}},
      {"  # a comment\n\n\t--solid   -m 5  \n#--quiet\n", {"--solid", "-m", "5"}},
      {"\xEF\xBB\xBF" "create\n", {"create"}},
      {"\"\"\n", {""}},
      {"C:\\a\\b.txt", {"C:\\a\\b.txt"}},  // backslashes are plain outside quotes
      {"", {}},
  };
  for (const Case& c : cases) {
    Args args;
    ASSERT_FALSE(vokpack::argumentsOfText(c.text, "recipe", args)) << c.text;
    EXPECT_EQ(args, c.args) << c.text;
  }
}

TEST(ArgumentFile, AnUnclosedQuoteNamesItsLine) {
  Args args;
  const vokpack::WriterError e = vokpack::argumentsOfText("sfx\n# fine\n--comment \"a b\n-o x\n", "recipe.txt", args);
  ASSERT_TRUE(e);
  EXPECT_EQ(e.message, "recipe.txt:3: a quote is not closed");
}

TEST(ArgumentFile, OnlyAnAtWithANameReadsAFile) {
  EXPECT_TRUE(vokpack::isArgumentFile("@recipe"));
  EXPECT_FALSE(vokpack::isArgumentFile("@"));
  EXPECT_FALSE(vokpack::isArgumentFile("./@recipe"));
  Args args;
  const vokpack::WriterError e = vokpack::readArgumentFile("/nonexistent/recipe", args);
  ASSERT_TRUE(e);
  EXPECT_EQ(e.kind, vokpack::WriterError::kIo);
  EXPECT_NE(e.message.find("cannot open the argument file /nonexistent/recipe"), std::string::npos);
}

}  // namespace
