// Names and texts from the archive on terminals and in logs: every control character
// shown as an escape, so that a name can neither send the terminal a sequence (clear the
// screen, set the title or the clipboard) nor forge a line of its own.
#include <gtest/gtest.h>

#include <string>

#include "base/RunState.h"
#include "support/ScriptedUi.h"
#include "ui/Reports.h"
#include "ui/ShownText.h"
#include "ui/Text.h"

namespace {

#ifdef _WIN32
constexpr bool kUtf8 = false;  // names in the ANSI code page: 0x80-0x9F are characters there
#else
constexpr bool kUtf8 = true;
#endif

std::string shown(const char* text, EscapeMode mode) {
  char out[256];
  EscapeControls(text, out, sizeof out, mode);
  return out;
}
std::string ShownLine(const char* text) { return shown(text, kEscapeLine); }
std::string ShownDocument(const char* text) { return shown(text, kEscapeDocument); }

TEST(ShownText, EscapesEveryControlCharacter) {
  struct Case {
    const char* text;
    const char* line;      // as one line
    const char* document;  // as a text of several lines
  } cases[] = {
      {"plain name.txt", "plain name.txt", "plain name.txt"},
      {"a\x1b]0;title\x07z", "a\\x1b]0;title\\x07z", "a\\x1b]0;title\\x07z"},
      {"one\ntwo\r\n", "one\\ntwo\\r\\n", "one\ntwo\n"},
      {"tab\there\x7f", "tab\\there\\x7f", "tab\there\\x7f"},
      {"caf\xc3\xa9 \xce\xa9", "caf\xc3\xa9 \xce\xa9", "caf\xc3\xa9 \xce\xa9"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ShownLine(c.text), c.line) << c.text;
    EXPECT_EQ(ShownDocument(c.text), c.document) << c.text;
  }
  // The 8-bit controls: U+009B and U+009D written in UTF-8, and a lone 0x9B byte, which a
  // terminal in an 8-bit mode reads as the control sequence introducer.
  if (kUtf8) {
    EXPECT_EQ(ShownLine("a\xc2\x9b" "2Jb\xc2\x9d" "c"), "a\\u009b2Jb\\u009dc");
    EXPECT_EQ(ShownLine("a\x9b" "2J"), "a\\x9b2J");
    EXPECT_EQ(ShownDocument("a\x9b" "2J"), "a\\x9b2J");
  }
}

TEST(ShownText, CutsAtTheBufferWithoutSplittingAnEscape) {
  char out[8];
  EXPECT_EQ(EscapeControls("ab\x1b\x1b", out, sizeof out, kEscapeLine), 6u);
  EXPECT_STREQ(out, "ab\\x1b");
}

class ShownMessages : public ::testing::Test {
 protected:
  void SetUp() override {
    Process().runState = kRunActive;
    Process().errorMessageCount = 0;
  }
  ScriptedUi ui;
};

// The archive's names come in as arguments: they are escaped, the message's own line
// breaks are kept.
TEST_F(ShownMessages, NamesInMessageLinesAreEscaped) {
  ReportError("CRC failed in %s", "a\x1b[2J\nforged line");
  WriteInfo("Extracting %s", "b\r\x1b]52;c;AAAA\x07");
  WriteError("%s\nsecond line of %d", "c\td", 2);
  ASSERT_EQ(ui.messages.size(), 3u);
  EXPECT_EQ(ui.messages[0].text, "CRC failed in a\\x1b[2J\\nforged line");
  EXPECT_EQ(ui.messages[1].text, "Extracting b\\r\\x1b]52;c;AAAA\\x07");
  EXPECT_EQ(ui.messages[2].text, "c\\td\nsecond line of 2");
}

// A text without wording (an id the string table has no text for) is never shown, nor
// counted as an error line.
TEST_F(ShownMessages, AnEmptyTextIsNeverShown) {
  ReportError("%s", "");
  WriteError("%s", "");
  WriteInfo("%s", "");
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_EQ(Process().errorMessageCount, 0);
}

}  // namespace
