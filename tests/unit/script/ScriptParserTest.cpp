// Reading script lines, fields and text blocks: line ends, the "=" split without trimming,
// environment expansion, every quoting rule of the field splitter, and block bounds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Platform.h"
#include "script/ScriptParser.h"

namespace {

struct Line {
  std::string keyword, value;
  bool hasValue;
  std::string rest;  // the text from the returned position on
};

Line readLine(const char* text) {
  std::vector<char> keyword(kScriptBufferSize), value(kScriptBufferSize);
  Line line;
  const char* next = ReadScriptLine(text, keyword.data(), value.data(), &line.hasValue);
  line.keyword = keyword.data();
  line.value = value.data();
  line.rest = next != nullptr ? next : "<none>";
  return line;
}

TEST(ReadScriptLine, SplitsAtTheFirstEqualsSignWithoutTrimmingAndFindsTheNextLine) {
  struct Case {
    const char* text;
    Line expected;
  } cases[] = {
      {"Path=C:\\Apps\r\nTitle=x", {"Path", "C:\\Apps", true, "Title=x"}},
      {"Path=C:\\Apps\nTitle=x", {"Path", "C:\\Apps", true, "Title=x"}},
      {" Path = spaced \r\n", {" Path ", " spaced ", true, ""}},
      {"Text=a=b=c", {"Text", "a=b=c", true, ""}},
      {"Silent", {"Silent", "", false, ""}},
      {"Silent=", {"Silent", "", true, ""}},
      {"\r\nNext", {"", "", false, "Next"}},
      // A lone CR ends the line and nothing of the next one is lost.
      {"Title=a\rSilent=1", {"Title", "a", true, "Silent=1"}},
      {"Title=a\r", {"Title", "a", true, ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Line got = readLine(c.text);
    EXPECT_EQ(got.keyword, c.expected.keyword);
    EXPECT_EQ(got.value, c.expected.value);
    EXPECT_EQ(got.hasValue, c.expected.hasValue);
    EXPECT_EQ(got.rest, c.expected.rest);
  }
}

TEST(ReadScriptLine, ReturnsNoneAtTheEndAndForNoText) {
  EXPECT_EQ(readLine("").rest, "<none>");
  char keyword[kScriptBufferSize];
  EXPECT_EQ(ReadScriptLine(nullptr, keyword, nullptr, nullptr), nullptr);
}

TEST(ReadScriptLine, WithoutAValueBufferTheEqualsSignIsText) {
  char keyword[kScriptBufferSize];
  const char* next = ReadScriptLine("a=%PATH%\nb", keyword, nullptr, nullptr);
  EXPECT_STREQ(keyword, "a=%PATH%");
  EXPECT_STREQ(next, "b");
}

TEST(ReadScriptLine, ExpandsEnvironmentReferencesInTheValueOnly) {
  ASSERT_TRUE(plat::setEnv("VOK_SCRIPT_DRIVE", "Q:"));
  ASSERT_TRUE(plat::setEnv("VOK_SCRIPT_UNSET", nullptr));
  const Line line = readLine("%VOK_SCRIPT_DRIVE%=%VOK_SCRIPT_DRIVE%\\Tool %VOK_SCRIPT_UNSET%");
  EXPECT_EQ(line.keyword, "%VOK_SCRIPT_DRIVE%");
  EXPECT_EQ(line.value, "Q:\\Tool %VOK_SCRIPT_UNSET%");
}

TEST(ReadScriptLine, CutsAnOverlongLineAndStillFindsTheNextOne) {
  const std::string text = "Text=" + std::string(10000, 'x') + "\nTitle=t";
  const Line line = readLine(text.c_str());
  EXPECT_EQ(line.value.size(), kScriptBufferSize - 1);
  EXPECT_EQ(line.rest, "Title=t");
}

std::vector<std::string> fields(const char* value) {
  std::vector<std::string> out;
  char field[kScriptBufferSize];
  const char* pos = value;
  for (int i = 0; i < 6; i++) {
    pos = SplitField(pos, field);
    out.push_back(field);
  }
  while (!out.empty() && out.back().empty()) out.pop_back();
  return out;
}

TEST(SplitField, HonoursEveryQuotingRule) {
  struct Case {
    const char* value;
    std::vector<std::string> expected;
  } cases[] = {
      {"a, \"b,c\" ,d", {"a", "b,c ", "d"}},
      {"\"\",x", {"", "x"}},                    // empty quoted text at a field's start
      {"a\"\"b,c", {"a\"b", "c"}},              // doubled quote inside a field
      {"\"a\"\"b\",c", {"a\"b", "c"}},          // ... and inside quotes
      {"x\"\",y", {"x\"", "y"}},                // not at the start: one literal quote
      {"say \"hi,x", {"say \"hi", "x"}},        // no later quote: copied as it is
      {"\"a,b\",\"c", {"a,b", "\"c"}},
      {"p\"q,r\"s", {"pq,rs"}},                 // the partner may lie beyond a comma
      {"  lead ,\t\t trail  ", {"  lead ", "trail  "}},
      {"1,2,3,4,5,6,7", {"1", "2", "3", "4", "5", "6"}},  // six fields are taken
      {"a,,b", {"a", "", "b"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(fields(c.value), c.expected);
  }
}

TEST(SplitField, GivesAnEmptyFieldAndNoneAtTheEnd) {
  char field[kScriptBufferSize] = "junk";
  EXPECT_EQ(SplitField("", field), nullptr);
  EXPECT_STREQ(field, "");
  const char* pos = SplitField("last", field);
  ASSERT_NE(pos, nullptr);
  EXPECT_EQ(*pos, 0);
  EXPECT_EQ(SplitField(pos, field), nullptr);
}

std::string block(const char* text) {
  char* got = ReadTextBlock(text);
  std::string out = got;
  free(got);
  return out;
}

TEST(ReadTextBlock, SkipsOpeningBracesStopsAtTheClosingOneAndTrimsLineEnds) {
  EXPECT_EQ(block("{\r\nline one   \r\n  two\r\n}\r\nSilent=1\r\n"), "line one\r\n  two\r\n");
  EXPECT_EQ(block("{\n{\nx=%PATH%\n{ kept\n"), "x=%PATH%\r\n{ kept\r\n");
  EXPECT_EQ(block("}\nnever"), "");
  EXPECT_EQ(block(""), "");
  // An empty line is text: braces after it are kept.
  EXPECT_EQ(block("\n{\n}"), "\r\n{\r\n");
}

TEST(ReadTextBlock, CutsAnOversizedBlockAtALineEnd) {
  std::string text;
  for (int i = 0; i < 2000; i++) text += std::string(60, 'a' + i % 26) + "\n";
  const std::string got = block(text.c_str());
  EXPECT_LT(got.size(), kTextBlockSize);
  EXPECT_GT(got.size(), kTextBlockSize - 64);
  EXPECT_EQ(got.substr(got.size() - 2), "\r\n");
}

}  // namespace
