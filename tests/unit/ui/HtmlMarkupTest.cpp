// Recognising HTML, and plain text made HTML for the browser view.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/HtmlMarkup.h"

namespace {

const std::string kStyle = kHtmlStyleBlock;

std::string toHtml(const std::string& text) {
  std::vector<char> buffer(HtmlWorkSize(text.size()));
  std::copy(text.begin(), text.end(), buffer.begin());
  buffer[text.size()] = 0;
  EXPECT_TRUE(PlainTextToHtml(buffer.data(), buffer.size()));
  return buffer.data();
}

TEST(HtmlMarkup, ClosingTagWithinReachMakesTextHtml) {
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

TEST(HtmlMarkup, PlainTextBecomesHtmlWithLineBreaksAndBlanks) {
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

TEST(HtmlMarkup, PlainTextToHtmlRefusesTooSmallBuffer) {
  char buffer[300] = "  ";
  EXPECT_FALSE(PlainTextToHtml(buffer, HtmlWorkSize(2) - 1));
  EXPECT_STREQ(buffer, "  ");
}

TEST(HtmlMarkup, WorstCaseGrowthFitsTheWorkSize) {
  // Every character a blank after a blank: the largest result per input byte.
  const std::string blanks(5000, ' ');
  const std::string html = toHtml(blanks);
  EXPECT_EQ(html.size(), kStyle.size() + 1 + 6 * 4999);
}

}  // namespace
