// HTML made readable where no browser shows it: the dialogs' fallback and the terminal.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>

#include "platform/Platform.h"
#include "ui/HtmlToPlainText.h"

namespace {

std::string owned(char* text) {
  EXPECT_NE(text, nullptr);
  std::string copy = text ? text : "";
  free(text);
  return copy;
}

std::string toPlain(const std::string& html) { return owned(HtmlToPlainText(html.c_str())); }

// A character in the system's code page, or the stand-in where it has none.
std::string inCodePage(char16_t code, const char* standIn) {
  const wchar16 wide[2] = {static_cast<wchar16>(code), 0};
  char out[8] = {};
  if (plat::wideToAnsi(wide, out, sizeof out) && std::string(out) != "?") return out;
  return standIn;
}

// Bold marks written as "[" and "]" so that the cases read.
std::string toMarked(const std::string& html) {
  std::string marked = owned(HtmlToMarkedText(html.c_str()));
  for (char& c : marked) {
    if (c == kBoldOn) c = '[';
    if (c == kBoldOff) c = ']';
  }
  return marked;
}

struct Case {
  std::string in;
  std::string out;
};

TEST(HtmlToPlainText, TagsGiveTheLineStructure) {
  const Case cases[] = {
      {"<p>first</p><P>second</P>", "first\r\n\r\nsecond\r\n\r\n"},
      {"a<br>b<BR>c<br/>d<br />e", "a\r\nb\r\nc\r\nd\r\ne"},
      {"<ul><li>item one</li><li>item two</li></ul>after", "- item one\r\n- item two\r\nafter"},
      {"<ol><li>one<li>two</ol>", "- one\r\n- two\r\n"},
      {"<h1>Title</h1>\r\n<p>Body</p>", "Title\r\n\r\nBody\r\n\r\n"},
      {"before<p>after</p>", "before\r\nafter\r\n\r\n"},
      {"<div>one</div><div>two</div>", "one\r\ntwo\r\n"},
      {"word </p>", "word\r\n\r\n"},  // no blank left at a line end
      {"<style>p{color:red}</style>x</p>", "x\r\n\r\n"},
      {"<STYLE type=\"text/css\">never closed</p>", ""},
      {"<script>alert('</p>')</script>x</p>", "x\r\n\r\n"},
      {"unterminated <b", "unterminated "},
      {"<span class=x>plain</span> tags</p>", "plain tags\r\n\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(toPlain(c.in), c.out) << c.in;
}

TEST(HtmlToPlainText, BlanksAndSourceLineEndsCollapse) {
  const Case cases[] = {
      {"a\r\nb\n\nc</p>", "a b c\r\n\r\n"},
      {"\r\nlead</p>", "lead\r\n\r\n"},
      {"  <p>  indented</p>", "indented\r\n\r\n"},  // no line starts with a blank
      {"a  \t b</p>", "a b\r\n\r\n"},
      {"x<br>   y</p>", "x\r\ny\r\n\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(toPlain(c.in), c.out) << c.in;
}

TEST(HtmlToPlainText, EntitiesAreTranslatedOrDropped) {
  const Case cases[] = {
      {"x&amp;y &lt;z&gt; &quot;q&quot; &apos;s</p>", "x&y <z> \"q\" 's\r\n\r\n"},
      {"a&nbsp;&nbsp;b</p>", "a b\r\n\r\n"},
      {"&#65;&#x42;&#X43;&#160;d&#1;</p>", "ABC d\r\n\r\n"},  // no control characters
      {"a&unknownname;b &zzz; c</p>", "ab c\r\n\r\n"},        // unknown: dropped
      {"Terms & conditions; apply</p>", "Terms & conditions; apply\r\n\r\n"},
      {"1 &2; &#; &#x; &amp</p>", "1 &2; &#; &#x; &amp\r\n\r\n"},  // not entities
      {"&averyveryverylongname;x</p>", "&averyveryverylongname;x\r\n\r\n"},
      {"&#9999999999;x</p>", "x\r\n\r\n"},  // a huge number does not wrap
  };
  for (const Case& c : cases) EXPECT_EQ(toPlain(c.in), c.out) << c.in;
}

// Named and numeric entities beyond ASCII become the character where the code page has it
// (always under UTF-8), a readable stand-in where it does not.
TEST(HtmlToPlainText, EntitiesOutsideAsciiAreShown) {
  const Case cases[] = {
      {"A&mdash;B</p>", "A" + inCodePage(0x2014, "--") + "B\r\n\r\n"},
      {"&copy; 2024 &reg;</p>", inCodePage(0xA9, "(c)") + " 2024 " + inCodePage(0xAE, "(R)") + "\r\n\r\n"},
      {"Gr&ouml;&szlig;e &#233;&#x20AC;</p>",
       "Gr" + inCodePage(0xF6, "oe") + inCodePage(0xDF, "ss") + "e " + inCodePage(0xE9, "?") +
           inCodePage(0x20AC, "?") + "\r\n\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(toPlain(c.in), c.out) << c.in;
}

TEST(HtmlToPlainText, LinkAddressFollowsItsText) {
  const Case cases[] = {
      {"See <a href=\"https://example.com/terms\">the terms</a>.</p>",
       "See the terms (https://example.com/terms).\r\n\r\n"},
      {"<A HREF='x.html' target=_blank>x</A></p>", "x (x.html)\r\n\r\n"},
      {"<a href=https://e.org>https://e.org</a></p>", "https://e.org\r\n\r\n"},  // text is the address
      {"<a href=\"mailto:help@example.com\">write</a></p>", "write (help@example.com)\r\n\r\n"},
      {"<a href=\"#top\">up</a> <a name=x>here</a></p>", "up here\r\n\r\n"},
      {"<a href=\"javascript:run()\">run</a></p>", "run\r\n\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(toPlain(c.in), c.out) << c.in;
}

TEST(HtmlToPlainText, PlainInputKeepsLineEndsBlanksAndEntities) {
  EXPECT_EQ(toPlain(" a\r\nb &amp; c  d"), " a\r\nb &amp; c  d");
}

TEST(HtmlToPlainText, BuiltInHelpReadsAsAList) {
  const std::string help =
      " <ul><li>Press <b>Install</b> button to start extraction.</li><br><br> <li>Use "
      "<b>Browse</b> button to select the destination folder from the folders tree. It can "
      "be also entered manually.</lI><br><br> <lI>If the destination folder does not "
      "exist, it will be created automatically before extraction.</lI></ul>";
  EXPECT_EQ(toPlain(help),
            "- Press Install button to start extraction.\r\n\r\n"
            "- Use Browse button to select the destination folder from the folders tree. It "
            "can be also entered manually.\r\n\r\n"
            "- If the destination folder does not exist, it will be created automatically "
            "before extraction.\r\n");
}

TEST(HtmlToPlainText, BoldTagsAndHeadingsAreMarked) {
  const Case cases[] = {
      {"<h2>Title</h2><p>Some <b>bold</b> and <STRONG>strong</STRONG></p>",
       "[Title]\r\n\r\nSome [bold] and [strong]\r\n\r\n"},
      {"<b>a<b>b</b>c</b>d</p>", "[abc]d\r\n\r\n"},  // nested: one pair
      {"</b>x <b>open to the end</p>", "x [open to the end\r\n\r\n]"},
      {"a \x01 b\x02</p>", "a ? b?\r\n\r\n"},  // the mark bytes of the input are not marks
  };
  for (const Case& c : cases) EXPECT_EQ(toMarked(c.in), c.out) << c.in;
  EXPECT_EQ(toPlain("<h1>T</h1><b>b</b></p>"), "T\r\n\r\nb\r\n\r\n");
}

// A plain licence is shown as written, line by line; HTML reads as in the browser.
TEST(HtmlToPlainText, DisplayTextShowsPlainTextAsWritten) {
  const Case cases[] = {
      {"1. Terms\r\n   1.1 Use\r\n\r\n2. End", "1. Terms\r\n   1.1 Use\r\n\r\n2. End"},
      {"a  b", "a  b"},
      {"<p>one</p><p>two</p>", "one\r\n\r\ntwo\r\n\r\n"},
      {"<h1>Demo</h1><p>Installs <b>Demo</b> &amp; tools.</p><ul><li>item one</li>"
       "<li>item two</li></ul>",
       "Demo\r\n\r\nInstalls Demo & tools.\r\n\r\n- item one\r\n- item two\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(owned(DisplayTextOf(c.in.c_str())), c.out) << c.in;
  std::string marked = owned(MarkedDisplayTextOf("<b>x</b>"));
  EXPECT_EQ(marked, std::string() + kBoldOn + "x" + kBoldOff);
}

TEST(HtmlToPlainText, WorstCaseInputStaysWithinItsBuffer) {
  // Every byte a tag that emits the most for its size.
  std::string many;
  for (int i = 0; i < 2000; i++) many += "<li><h1></p><b>&amp;";
  const std::string plain = toPlain(many);
  EXPECT_LT(plain.size(), 2 * many.size());
}

}  // namespace
