// The text-override block: finding it in the program file, decoding it, and looking
// texts up by key. Keys here are written out as constants (computed independently of the
// code under test), so a wrong key computation cannot agree with itself.
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "support/TempFolder.h"
#include "ui/Text.h"
#include "ui/TextOverrides.h"

namespace {

// CRC-32 of "s" "Error", "s" "Close", "$" "STARTDLG" and "$" "LTR" "LTR".
const char kErrorKey[] = "664abaa4";
const char kCloseKey[] = "28968711";
const char kStartScaleKey[] = "3478d231";
const char kLtrKey[] = "50a17ae8";
const char kCannotOpenKey[] = "7c1e30d8";

const char kMarkerLine[] = "***messages***\r\n";

std::string entry(const char* key, const std::string& value) {
  return std::string(key) + "=\"" + value + "\"\r\n";
}

class TextOverridesTest : public ::testing::Test {
 protected:
  void SetUp() override { ClearTextOverrides(); }
  void TearDown() override { ClearTextOverrides(); }

  static void useBlock(const std::string& lines) {
    const std::string block = kMarkerLine + lines;
    SetTextOverrides(block.data(), block.size());
  }
  static std::string translated(const char* text, const char* context, char kind) {
    char out[1024];
    TranslateText(text, out, sizeof out, context, kind);
    return out;
  }
};

TEST_F(TextOverridesTest, KeysAreTheCrcOfKindContextAndText) {
  EXPECT_EQ(OverrideKey('s', nullptr, "Error"), 0x664abaa4u);
  EXPECT_EQ(OverrideKey('$', "STARTDLG", ""), 0x3478d231u);
  EXPECT_EQ(OverrideKey('$', "LTR", "LTR"), 0x50a17ae8u);
}

TEST_F(TextOverridesTest, WithoutABlockTextsStayEnglish) {
  EXPECT_STREQ(LoadText(kTextClose), "Close");
  EXPECT_EQ(translated("&Yes", "REPLACEFILEDLG", kKindDialog), "&Yes");
  EXPECT_FALSE(DialogScaleOf("STARTDLG").applies());
  EXPECT_FALSE(OverridesAskForRightToLeft());
}

TEST_F(TextOverridesTest, AnOverrideOfErrorReachesEveryLoadText) {
  useBlock(entry(kErrorKey, "Fehler"));
  EXPECT_STREQ(LoadText(kTextError), "Fehler");
  EXPECT_STREQ(LoadText(kTextClose), "Close");  // no entry: English
}

TEST_F(TextOverridesTest, BlockLinesAndValuesAreReadAsWritten) {
  struct Case {
    const char* name;
    std::string lines;
    std::string expected;  // the translation of "Error"
  };
  const std::string key = kErrorKey;
  const Case cases[] = {
      {"escaped line break", entry(kErrorKey, "two\\nlines"), "two\nlines"},
      {"the five escapes", entry(kErrorKey, "\\r\\t\\\"\\\\"), "\r\t\"\\"},
      {"unknown escape stays", entry(kErrorKey, "a\\qb"), "a\\qb"},
      {"inner quotes: cut at the last", entry(kErrorKey, "say \"hi\" now"), "say \"hi\" now"},
      {"text after the closing quote", key + "=\"Fehler\" ; note\r\n", "Fehler"},
      {"LF only and blank lines", "\n\n" + key + "=\"Fehler\"\n\n", "Fehler"},
      {"CR only", "\r" + key + "=\"Fehler\"\r", "Fehler"},
      {"last line without a line end", key + "=\"Fehler\"", "Fehler"},
      {"first of two entries wins", entry(kErrorKey, "one") + entry(kErrorKey, "two"), "one"},
      {"key not at a line start", "x" + entry(kErrorKey, "no"), "Error"},
      {"upper-case key is another key", entry("664ABAA4", "no"), "Error"},
      {"no quote after the equals sign", key + "=Fehler\r\n", "Error"},
      {"empty value", entry(kErrorKey, ""), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    useBlock(c.lines);
    EXPECT_EQ(translated("Error", nullptr, kKindString), c.expected);
  }
}

TEST_F(TextOverridesTest, AZeroByteEndsTheBlock) {
  const std::string block = std::string(kMarkerLine) + entry(kCloseKey, "Zu") + '\0' + entry(kErrorKey, "Fehler");
  SetTextOverrides(block.data(), block.size());
  EXPECT_STREQ(LoadText(kTextClose), "Zu");
  EXPECT_STREQ(LoadText(kTextError), "Error");
}

TEST_F(TextOverridesTest, AFormatTranslationMustTakeTheSameArguments) {
  const std::pair<const char*, bool> cases[] = {
      {"%s kann nicht geoeffnet werden", true},
      {"100%% sicher: %s", true},
      {"Kann nicht oeffnen", false},  // no name
      {"%s %s", false},
      {"%d", false},
      {"%n", false},
      {"%-20s", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    EXPECT_EQ(SameConversions("Cannot open %s", c.first), c.second);
    useBlock(entry(kCannotOpenKey, c.first));
    EXPECT_STREQ(LoadText(kTextCannotOpen), c.second ? c.first : "Cannot open %s");
  }
  EXPECT_TRUE(SameConversions("Close", "Schliessen"));
  EXPECT_FALSE(SameConversions("Close", "100%"));
}

TEST_F(TextOverridesTest, ReplacementsAreCutToTheOutput) {
  const std::string longValue(400, 'x');
  useBlock(entry(kErrorKey, longValue));
  EXPECT_EQ(strlen(LoadText(kTextError)), 255u);  // the string-table capacity
  EXPECT_EQ(translated("Error", nullptr, kKindString), longValue);
  char small[4];
  TranslateText("Error", small, sizeof small, nullptr, kKindString);
  EXPECT_STREQ(small, "xxx");
  // A last line without its closing quote ends after 255 characters.
  useBlock(std::string(kErrorKey) + "=\"" + longValue);
  EXPECT_EQ(translated("Error", nullptr, kKindString).size(), 255u);
}

TEST_F(TextOverridesTest, TranslatesInPlace) {
  useBlock(entry(kErrorKey, "A much longer replacement than the text"));
  char text[64] = "Error";
  TranslateText(text, text, sizeof text, nullptr, kKindString);
  EXPECT_STREQ(text, "A much longer replacement than the text");
}

TEST_F(TextOverridesTest, TenLoadTextsInARowReuseTheFirstBuffer) {
  const char* first = LoadText(kTextClose);
  for (int i = 0; i < 7; i++) LoadText(kTextError);
  EXPECT_STREQ(first, "Close");  // seven further calls leave it alone
  LoadText(kTextBytes);          // the ninth takes its buffer
  EXPECT_STREQ(first, "bytes");
  LoadText(kTextError);
}

TEST_F(TextOverridesTest, DialogScaleEntries) {
  struct Case {
    const char* value;
    int width, height;
  };
  const Case cases[] = {
      {"120*100", 120, 100}, {"100*100", 100, 100}, {"90*130", 90, 130},
      {"120", 100, 100},      // no asterisk: not a scale
      {"", 100, 100},         {"*", 0, 0},
      {"125%*110px", 125, 110}, {"x*50", 0, 50},
      {"99999999999999*100", 10000, 100},  // bounded, never overflowing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    const DialogScale s = ParseDialogScale(c.value);
    EXPECT_EQ(s.width, c.width);
    EXPECT_EQ(s.height, c.height);
  }
  useBlock(entry(kStartScaleKey, "120*100"));
  const DialogScale start = DialogScaleOf("STARTDLG");
  EXPECT_TRUE(start.applies());
  EXPECT_EQ(start.width, 120);
  EXPECT_FALSE(DialogScaleOf("LICENSEDLG").applies());
}

TEST_F(TextOverridesTest, RightToLeftOnlyForExactlyRtl) {
  const std::pair<const char*, bool> cases[] = {{"RTL", true}, {"rtl", false}, {"RTL ", false}, {"LTR", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    useBlock(entry(kLtrKey, c.first));
    EXPECT_EQ(OverridesAskForRightToLeft(), c.second);
  }
}

TEST_F(TextOverridesTest, DialogTextsForTheTerminalLoseTheirMnemonics) {
  char out[64];
  EXPECT_STREQ(DialogText("REPLACEFILEDLG", "Yes to &All", out, sizeof out), "Yes to All");
  EXPECT_STREQ(DialogText("X", "Fish && Chips&", out, sizeof out), "Fish & Chips");
}

// The loader: where the block may be in the program file.
class TextOverridesFileTest : public TextOverridesTest {
 protected:
  static std::string signature() { return std::string("Vok!\x1A\x07\x00", 7); }
  std::string program(const std::string& contents) {
    folder_.writeFile("setup.exe", contents);
    return folder_.name("setup.exe");
  }
  TempFolder folder_;
};

TEST_F(TextOverridesFileTest, FindsTheBlockBetweenModuleAndArchive) {
  struct Case {
    const char* name;
    size_t moduleSize;
    bool signatureFirst;
    bool found;
  };
  const Case cases[] = {
      {"small module", 300, false, true},
      {"marker across the first piece's end", 8192 - 6, false, true},
      {"marker just inside the last piece", 63 * (8192 - 16) + 100, false, true},
      {"beyond the 64 pieces searched", 64 * 8192, false, false},
      {"archive signature before the block", 300, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string file(c.moduleSize, 'M');
    if (c.signatureFirst) file += signature();
    file += kMarkerLine + entry(kCloseKey, "Schliessen") + std::string(1, '\0') + signature() + "archive";
    LoadTextOverrides(program(file).c_str());
    EXPECT_STREQ(LoadText(kTextClose), c.found ? "Schliessen" : "Close");
    ClearTextOverrides();
  }
}

TEST_F(TextOverridesFileTest, TheLtrEntrySwitchesTheLayout) {
  LoadTextOverrides(program(std::string(100, 'M') + kMarkerLine + entry(kLtrKey, "RTL")).c_str());
  EXPECT_TRUE(Overrides().rightToLeft);
}

TEST_F(TextOverridesFileTest, AMissingOrShortFileGivesNoOverrides) {
  LoadTextOverrides(folder_.name("absent.exe").c_str());
  EXPECT_EQ(Overrides().block, nullptr);
  LoadTextOverrides(program("***messages**").c_str());  // shorter than a search window
  EXPECT_EQ(Overrides().block, nullptr);
}

TEST_F(TextOverridesFileTest, OnlySixtyFourKibibytesAreRead) {
  std::string lines = kMarkerLine;
  while (lines.size() < 65536 - 40) lines += "; filler filler filler filler filler\r\n";
  lines.resize(65536 - 8, ';');
  lines += "\r\n" + entry(kCloseKey, "Zu");  // starts inside the block, ends beyond it
  LoadTextOverrides(program(lines).c_str());
  ASSERT_NE(Overrides().block, nullptr);
  EXPECT_LE(Overrides().length, 65536);
  EXPECT_STREQ(LoadText(kTextClose), "Close");  // its key is cut off
}

}  // namespace
