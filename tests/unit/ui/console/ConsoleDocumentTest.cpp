// Texts of the archive (start text, licence) on a terminal: HTML made readable, bold only
// where the output is a terminal, nothing of the text's own control bytes, no length cut;
// and the built-in help in the terminal's own words.
#include <gtest/gtest.h>

#include "ConsoleFixture.h"
#include "ui/console/ConsoleStart.h"

namespace {

const char kTerms[] = "<h1>Terms</h1><p>Read <b>this</b> &amp; that.</p>";

TEST(ConsoleDocument, HeadingsAndBoldAreTerminalBoldOnlyOnATerminal) {
  struct Case {
    bool terminal;
    const char* heading;
    const char* line;
  } cases[] = {
      {false, "Terms\n", "Read this & that."},
      {true, "\033[1mTerms\033[0m\n", "Read \033[1mthis\033[0m & that."},
  };
  for (const Case& c : cases) {
    ConsoleFixture console("", c.terminal);
    console.ui().showDocument(kTerms);
    const std::string out = console.output();
    EXPECT_EQ(out.find(c.heading), 0u) << out;
    EXPECT_NE(out.find(c.line), std::string::npos) << out;
    EXPECT_EQ(CountOf(out, "\033"), c.terminal ? 4u : 0u) << out;
  }
}

TEST(ConsoleDocument, TheTextsOwnControlBytesNeverReachTheTerminal) {
  ConsoleFixture console("", true);
  console.ui().showDocument("<p>\033[2Jcleared \x01<b>x</b>\x02</p>");
  const std::string out = console.output();
  EXPECT_EQ(out.find("\033[2J"), std::string::npos) << out;
  EXPECT_NE(out.find("\\x1b[2Jcleared ?"), std::string::npos) << out;
  EXPECT_EQ(CountOf(out, "\033"), 2u) << "only the bold around x: " << out;
}

TEST(ConsoleDocument, LongTextsArriveWholeWithTheirLineEnds) {
  ConsoleFixture console("", false);
  // The CR LF pair straddles the 4096-byte pieces the text is written in.
  const std::string text = std::string(4094, 'a') + "\r\n" + std::string(9000, 'b');
  console.io().printText(text.c_str());
  EXPECT_EQ(console.output(), std::string(4094, 'a') + "\n" + std::string(9000, 'b'));
}

TEST(ConsoleDocument, TheHelpSpeaksOfEnterAndATypedFolderNotOfButtons) {
  ConsoleFixture console("", false);
  ConsoleStart start(console.ui());
  start.showHelpText("<ul><li>Press <b>Install</b> button to start extraction.</li></ul>");
  const std::string out = console.output();
  EXPECT_NE(out.find("Press Enter"), std::string::npos) << out;
  EXPECT_NE(out.find("type the destination folder"), std::string::npos) << out;
  EXPECT_EQ(out.find("button"), std::string::npos) << out;
  EXPECT_EQ(out.find("Browse"), std::string::npos) << out;
}

}  // namespace
