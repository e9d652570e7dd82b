// The document the browser view loads: its exact bytes for plain and HTML texts, with and
// without UTF-8, and when the conversion fails.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <string>

#include "fsys/Encoding.h"
#include "ui/HtmlDocument.h"
#include "ui/HtmlMarkup.h"

namespace {

const std::string kStyle = kHtmlStyleBlock;
const std::string kHead =
    "<head><meta http-equiv=\"content-type\" content=\"text/html; charset=utf-8\"></head>";
const std::string kBom = "\xEF\xBB\xBF";

// A fixed code page for the exact bytes: ANSI read as ISO 8859-1.
char* latin1ToUtf8(const char* ansi) {
  std::string utf8;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(ansi); *p; ++p) {
    if (*p < 0x80) {
      utf8 += static_cast<char>(*p);
    } else {
      utf8 += static_cast<char>(0xC0 | (*p >> 6));
      utf8 += static_cast<char>(0x80 | (*p & 0x3F));
    }
  }
  return strdup(utf8.c_str());
}

char* refuse(const char*) { return nullptr; }

std::string build(const char* text, bool utf8, AnsiToUtf8Fn convert = latin1ToUtf8) {
  HtmlDocumentBytes document;
  EXPECT_TRUE(BuildHtmlDocument(text, utf8, &document, convert));
  std::string bytes(document.data, document.size);
  EXPECT_EQ(strlen(document.data), document.size);
  free(document.data);
  return bytes;
}

TEST(HtmlDocument, ExactBytesForPlainAndHtmlTexts) {
  struct Case {
    const char* label;
    const char* text;
    bool utf8;
    std::string document;
  } cases[] = {
      {"plain text with non-ASCII letters", "Gr\xFC\xDF" "e\r\nline two\r\n\r\nthird  x", true,
       kBom + kStyle + "<html>" + kHead + "Gr\xC3\xBC\xC3\x9F" "e\r\nline two<br>third &nbsp;x</html>"},
      {"HTML text", "<p>caf\xE9</p>", true, kBom + "<html>" + kHead + "<p>caf\xC3\xA9</p></html>"},
      {"HTML text with its own start tag", "  <HTML><body>x</body></html>", true,
       kBom + "<html>" + kHead + "<body>x</body></html>"},
      {"the oldest systems: no head, ANSI kept", "caf\xE9</p>", false, "<html>caf\xE9</p></html>"},
      {"plain text without head", "a  b", false, kStyle + "<html>a &nbsp;b</html>"},
  };
  for (const Case& c : cases) EXPECT_EQ(build(c.text, c.utf8), c.document) << c.label;
}

TEST(HtmlDocument, FailedConversionKeepsAnsiAndSpoilsTheCharset) {
  const std::string spoilt = "<head><meta http-equiv=\"content-type\" content=\"text/html; "
                             "charset=_tf-8\"></head>";
  EXPECT_EQ(build("caf\xE9</p>", true, refuse), "<html>" + spoilt + "caf\xE9</p></html>");
  EXPECT_EQ(build("x", true, refuse), kStyle + "<html>" + spoilt + "x</html>");
}

TEST(HtmlDocument, PlatformConversionGivesUtf8) {
  // The ANSI form of the letters in this system's code page, whatever that is.
  const char16_t letters[] = u"Gr\u00FC\u00DFe";
  char ansi[32];
  ASSERT_TRUE(wideToAnsi(letters, ansi, sizeof ansi));
  if (strchr(ansi, '?') != nullptr) GTEST_SKIP() << "the ANSI code page lacks these letters";
  char* utf8 = AnsiToUtf8(ansi);
  ASSERT_NE(utf8, nullptr);
  EXPECT_STREQ(utf8, "Gr\xC3\xBC\xC3\x9F" "e");
  free(utf8);
}

}  // namespace
