// The plain-text and HTML conversions of the comment and licence areas.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>
#include <vector>

#include "ui/CommentText.h"

namespace {

const std::string kStyle = "<style>body{font-family:\"Arial\";font-size:12;}</style>";

std::string toHtml(const std::string& text) {
  std::vector<char> buffer(HtmlWorkSize(text.size()));
  std::copy(text.begin(), text.end(), buffer.begin());
  buffer[text.size()] = 0;
  EXPECT_TRUE(PlainTextToHtml(buffer.data(), buffer.size()));
  return buffer.data();
}

std::string owned(char* text) {
  EXPECT_NE(text, nullptr);
  std::string copy = text ? text : "";
  free(text);
  return copy;
}

std::string toPlain(const std::string& html) { return owned(HtmlToPlainText(html.c_str())); }

TEST(CommentText, ClosingTagWithinReachMakesTextHtml) {
  struct Case {
    const char* text;
    bool html;
  } cases[] = {
      {"a</p>b", true},
      {"</", false},                                  // ends right after the slash
      {"<br><br>only line breaks", false},
      {"x</abcdefghijklmnopq>", true},                // ">" is the 20th character
      {"x</abcdefghijklmnopqr>", false},              // ">" is the 21st character
      {"< /p>", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(LooksLikeHtml(c.text), c.html) << c.text;
}

TEST(CommentText, PlainTextBecomesHtmlWithLineBreaksAndBlanks) {
  struct Case {
    std::string plain;
    std::string html;
  } cases[] = {
      {"one\r\ntwo\r\n\r\nthree", "one\r\ntwo<br>three"},
      {"a\r\n\r\n\r\nb", "a<br><br>b"},
      {"a  b   c", "a &nbsp;b &nbsp;&nbsp;c"},
      {"\r\n\r\n  x", "<br> &nbsp;x"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(toHtml(c.plain), kStyle + c.html) << c.plain;
}

TEST(CommentText, PlainTextToHtmlRefusesTooSmallBuffer) {
  char buffer[300] = "  ";
  EXPECT_FALSE(PlainTextToHtml(buffer, HtmlWorkSize(2) - 1));
  EXPECT_STREQ(buffer, "  ");
}

TEST(CommentText, WorstCaseGrowthFitsTheWorkSize) {
  // Every character a blank after a blank: the largest result per input byte.
  const std::string blanks(5000, ' ');
  const std::string html = toHtml(blanks);
  EXPECT_EQ(html.size(), kStyle.size() + 1 + 6 * 4999);
}

TEST(CommentText, HtmlBecomesReadablePlainText) {
  struct Case {
    std::string html;
    std::string plain;
  } cases[] = {
      {"<p>first</p><P>second</P>", "first\r\n\r\nsecond\r\n\r\n"},
      {"a<br>b<BR>c<br/>d", "a\r\nb\r\ncd"},
      {"<style>p{color:red}</style>x</p>", "x\r\n\r\n"},
      {"<STYLE>never closed</p>", ""},
      {"a\r\nb\n\nc</p>", "a b c\r\n\r\n"},
      {"\r\nlead</p>", "lead\r\n\r\n"},
      {"x&amp;y &lt; z</p>", "xy z\r\n\r\n"},
      {"1 & 2 are far from any semicolon ;</p>", "1 & 2 are far from any semicolon ;\r\n\r\n"},
      {"unterminated <b", "unterminated "},
      {"a    b", "a b"},
  };
  for (const Case& c : cases) EXPECT_EQ(toPlain(c.html), c.plain) << c.html;
}

TEST(CommentText, PlainInputKeepsLineEndsAndEntities) {
  EXPECT_EQ(toPlain("a\r\nb &amp; c"), "a\r\nb &amp; c");
}

TEST(CommentText, DisplayTextOfPlainAndHtmlTexts) {
  struct Case {
    std::string text;
    std::string shown;
  } cases[] = {
      {"a&amp;b &lt; c", "ab c"},
      {"a  b", "a b"},
      {"one\r\ntwo\r\n\r\nthree", "one two\r\nthree"},
      {"<p>one</p><p>two</p>", "one\r\n\r\ntwo\r\n\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(owned(DisplayTextOf(c.text.c_str())), c.shown) << c.text;
}

}  // namespace
