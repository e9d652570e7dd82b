// The translator's file against the module's own reading of the block it becomes: what
// vokpack writes must be what LoadText, the dialog hook and the layout switch find.
#include <gtest/gtest.h>

#include <string>

#include "TextsCompiler.h"
#include "ui/Text.h"
#include "ui/TextOverrides.h"

namespace {

using vokpack::Bytes;
using vokpack::TextsRequest;
using vokpack::WriterError;

class TextsCompilerTest : public ::testing::Test {
 protected:
  void SetUp() override { ClearTextOverrides(); }
  void TearDown() override { ClearTextOverrides(); }

  // Compiles source and installs the block as the module would find it.
  WriterError install(const std::string& source, bool forWindows = true) {
    request_ = TextsRequest();
    request_.source = source;
    request_.forWindows = forWindows;
    Bytes block;
    const WriterError e = vokpack::compileTexts(request_, block);
    if (!e) SetTextOverrides(reinterpret_cast<const char*>(block.data()), block.size());
    return e;
  }
  static std::string dialogText(const char* dialog, const char* text) {
    char out[1024];
    TranslateText(text, out, sizeof out, dialog, kKindDialog);
    return out;
  }
  const std::vector<std::string>& warnings() const { return request_.warnings; }
  // A text as the translator's file quotes it.
  static std::string escaped(const std::string& text) {
    std::string out;
    for (char c : text) out += c == '"' ? std::string("\\\"") : std::string(1, c);
    return out;
  }

 private:
  TextsRequest request_;
};

TEST_F(TextsCompilerTest, EveryKindOfEntryReachesTheModule) {
  const WriterError e = install(
      "\xEF\xBB\xBF# German\n"
      "codepage = 1252\r\n"
      "direction = rtl\n"
      "\n"
      "[strings]\n"
      "125 = \"Schlie\xC3\x9F" "en\"\n"
      "\"Error\" = \"Fehler\"\n"
      "109 = \"%s kann nicht ge\xC3\xB6" "ffnet werden\"\n"
      "[STARTDLG]\n"
      "  \"Install\" = \"Installieren\"   \n"
      "\"Bro&wse...\" = \"&Durchsuchen...\"\n"
      "scale = 120*100\n"
      "[ASKNEXTVOL]\n"
      "\"Insert a disk with this volume and press \\\"OK\\\" to try again or press \\\"Cancel\\\" to break extraction\""
      " = \"Zeile eins\\nZeile \\\"zwei\\\" mit \\\\\"\n");
  ASSERT_FALSE(e) << e.message;
  EXPECT_TRUE(warnings().empty()) << warnings().front();
  EXPECT_STREQ(LoadText(kTextClose), "Schlie\xDF" "en");  // in code page 1252
  EXPECT_STREQ(LoadText(kTextError), "Fehler");
  EXPECT_STREQ(LoadText(kTextCannotOpen), "%s kann nicht ge\xF6" "ffnet werden");
  EXPECT_EQ(dialogText("STARTDLG", "Install"), "Installieren");
  EXPECT_EQ(dialogText("STARTDLG", "Bro&wse..."), "&Durchsuchen...");
  EXPECT_EQ(dialogText("LICENSEDLG", "Install"), "Install");  // the context is the dialog
  EXPECT_EQ(dialogText("ASKNEXTVOL",
                       "Insert a disk with this volume and press \"OK\" to try again or press \"Cancel\" to break extraction"),
            "Zeile eins\nZeile \"zwei\" mit \\");
  EXPECT_EQ(DialogScaleOf("STARTDLG").width, 120);
  EXPECT_EQ(DialogScaleOf("STARTDLG").height, 100);
  EXPECT_TRUE(OverridesAskForRightToLeft());
}

TEST_F(TextsCompilerTest, DoubleByteTextsSurviveTheBlockEscapes) {
  // U+30BD (katakana "so") is 0x83 0x5C in code page 932: its second byte is a backslash,
  // which the block would otherwise read as the start of an escape ("\n" here).
  ASSERT_FALSE(install("codepage = 932\n[strings]\n125 = \"\xE3\x82\xBDn\"\n"));
  EXPECT_STREQ(LoadText(kTextClose), "\x83\x5Cn");
}

TEST_F(TextsCompilerTest, OtherSystemsKeepUtf8) {
  ASSERT_FALSE(install("codepage = 1255\n[strings]\n125 = \"\xD7\xA1\xD7\x92\xD7\x95\xD7\xA8\"\n", false));
  EXPECT_STREQ(LoadText(kTextClose), "\xD7\xA1\xD7\x92\xD7\x95\xD7\xA8");
}

TEST_F(TextsCompilerTest, WarnsAboutTextsThatWillNotShowAsMeant) {
  struct Case {
    const char* name;
    std::string source;
    const char* warning;
  };
  const Case cases[] = {
      {"Hebrew in a Western code page", "codepage = 1252\n[strings]\n125 = \"\xD7\xA1\"\n", "code page 1252 cannot hold"},
      {"non-ASCII without a code page", "[strings]\n125 = \"\xC3\xBC\"\n", "no codepage is named"},
      {"English text the table lacks", "[strings]\n\"Clsoe\" = \"Zu\"\n", "not a text of the module's string table"},
      {"control text the dialog lacks", "[RENAMEDLG]\n\"Install\" = \"x\"\n", "not a text of RENAMEDLG"},
      {"the same text twice", "[strings]\n125 = \"a\"\n\"Close\" = \"b\"\n", "module uses the first"},
      {"longer than the module shows", "[strings]\n125 = \"" + std::string(300, 'x') + "\"\n", "shows the first 255"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(install(c.source));
    ASSERT_EQ(warnings().size(), 1u);
    EXPECT_NE(warnings()[0].find(c.warning), std::string::npos) << warnings()[0];
    EXPECT_EQ(warnings()[0].rfind("texts line ", 0), 0u);
  }
  // The character the code page lacks becomes "?", the rest stays.
  ASSERT_FALSE(install("codepage = 1252\n[strings]\n125 = \"a\xD7\xA1" "b\"\n"));
  EXPECT_STREQ(LoadText(kTextClose), "a?b");
}

// The language is for the installer's version information; it adds nothing to the block.
TEST_F(TextsCompilerTest, TheLanguageIsNamedByTagOrNumber) {
  struct Case {
    const char* line;
    uint16_t language;
  };
  const Case cases[] = {{"", 0}, {"language = de\n", 0x0407}, {"language = pt-br\n", 0x0416},
                        {"language = 0x0C07\n", 0x0C07}, {"language = he\ndirection = rtl\n", 0x040D}};
  for (const Case& c : cases) {
    TextsRequest request;
    request.source = std::string("codepage = 1252\n") + c.line + "[strings]\n125 = \"Zu\"\n";
    Bytes block;
    ASSERT_FALSE(vokpack::compileTexts(request, block)) << c.line;
    EXPECT_EQ(request.language, c.language) << c.line;
    EXPECT_EQ(std::string(block.begin(), block.end()).find("language"), std::string::npos);
  }
}

TEST_F(TextsCompilerTest, RefusesWhatItCannotReadAndNamesTheLine) {
  struct Case {
    const char* name;
    const char* source;
    const char* message;
  };
  const Case cases[] = {
      {"unknown id", "[strings]\n999 = \"x\"\n", "line 2: the module has no string 999"},
      {"unknown dialog", "[STARTDIALOG]\n", "line 1: no dialog named STARTDIALOG"},
      {"no equals sign", "[strings]\n125 \"x\"\n", "line 2: expected LEFT = RIGHT"},
      {"unquoted value", "[strings]\n125 = Zu\n", "line 2: texts are written in double quotes"},
      {"bare quote inside", "[strings]\n125 = \"a\"b\"\n", "line 2: a double quote inside"},
      {"unknown escape", "[strings]\n125 = \"a\\qb\"\n", "line 2: unknown escape \\q"},
      {"format arguments changed", "[strings]\n109 = \"Kann nicht %d\"\n", "line 2: the translation must keep"},
      {"format argument dropped", "[strings]\n109 = \"Kann nicht\"\n", "line 2: the translation must keep"},
      {"scale not two numbers", "[STARTDLG]\nscale = 120\n", "line 2: scale is WIDTH*HEIGHT"},
      {"scale of nothing", "[STARTDLG]\nscale = 0*100\n", "line 2: scale is WIDTH*HEIGHT"},
      {"unknown code page", "codepage = 99999\n", "line 1: unknown code page"},
      {"entry before a section", "125 = \"x\"\n", "line 1: before the first section"},
      {"direction misspelt", "direction = right\n", "line 1: direction is rtl or ltr"},
      {"unknown language", "language = deutsch\n", "line 1: unknown language deutsch"},
      {"unclosed section", "[strings\n", "line 1: a section is written [NAME]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const WriterError e = install(c.source);
    ASSERT_TRUE(e);
    EXPECT_NE(e.message.find(c.message), std::string::npos) << e.message;
  }
}

// Dialog texts against their controls at the file's scale. The replace prompt's buttons
// are 50 dialog units wide and lose 2 to their edges; its labels are 149 wide, one line;
// the next-volume prompt's first label is 168 wide, two lines.
TEST_F(TextsCompilerTest, WarnsForDialogTextsThatWillNotFitTheirControls) {
  struct Case {
    const char* name;
    std::string source;
    const char* warning;  // nullptr: none
  };
  // Each text stands on line 3.
  const std::string buttons = "codepage = 932\n[REPLACEFILEDLG]\n\"No to A&ll\" = ";
  const std::string labels = "codepage = 932\n[REPLACEFILEDLG]\n\"with this one ?\" = \"";
  const std::string twoLines =
      "codepage = 932\n[ASKNEXTVOL]\n\"You need to have the following volume to continue extraction:\" = \"";
  const std::string word = "aaaaaaaaaa ";  // 42 units with its space: four to a 168-unit line
  const Case cases[] = {
      {"fits", buttons + "\"&Keine\"\n", nullptr},
      {"just fits, the mnemonic mark not drawn", buttons + "\"&aaaaaaaaaaaa\"\n", nullptr},
      {"too wide at 100 %", buttons + "\"aaaaaaaaaaaaa\"\n", "needs about 54 dialog units, the control has 50"},
      {"fits at the file's scale, set after the text", buttons + "\"aaaaaaaaaaaaa\"\nscale = 110*100\n", nullptr},
      {"double-width characters", buttons + "\"\u3042\u3042\u3042\u3042\u3042\u3042\u3042\"\n",
       "needs about 58 dialog units"},
      {"the same count of narrow ones", buttons + "\"aaaaaaa\"\n", nullptr},
      {"Japanese No to All at 100 %", buttons + "\"\u3059\u3079\u3066\u3044\u3044\u3048(&L)\"\n",
       "(a scale of 116*100 would do)"},
      {"Japanese No to All at 120 %", buttons + "\"\u3059\u3079\u3066\u3044\u3044\u3048(&L)\"\nscale = 120*100\n",
       nullptr},
      {"a one-line label that would wrap", labels + word + word + word + word + "\"\n",
       "it takes about 2 lines, the control shows 1"},
      {"two lines in a two-line label", twoLines + word + word + word + word + word + word + "\"\n", nullptr},
      {"three lines in a two-line label", twoLines + word + word + word + word + word + word + word + word + word + "\"\n",
       "it takes about 3 lines, the control shows 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(install(c.source));
    if (c.warning == nullptr) {
      EXPECT_TRUE(warnings().empty()) << warnings().front();
      continue;
    }
    ASSERT_EQ(warnings().size(), 1u);
    EXPECT_NE(warnings()[0].find(c.warning), std::string::npos) << warnings()[0];
    EXPECT_EQ(warnings()[0].rfind("texts line 3: ", 0), 0u) << warnings()[0];
  }
}

// The estimate is calibrated on the module's own layout: each English text, given as its
// own translation, fits the control it was laid out for.
TEST_F(TextsCompilerTest, EveryEnglishDialogTextFitsItsOwnControl) {
  std::string source;
#define VOK_STRING(id, text)
#define VOK_DIALOG(dialog, text, kind, width, height) \
  source += std::string("[") + dialog + "]\n\"" + escaped(text) + "\" = \"" + escaped(text) + "\"\n";
#include "ModuleTexts.inc"
#undef VOK_STRING
#undef VOK_DIALOG
  ASSERT_FALSE(install(source));
  for (const std::string& w : warnings()) EXPECT_EQ(w.find("will not fit"), std::string::npos) << w;
}

TEST_F(TextsCompilerTest, KeysMatchTheModules) {
  EXPECT_EQ(vokpack::textKey('s', "", "Error"), OverrideKey('s', nullptr, "Error"));
  EXPECT_EQ(vokpack::textKey('$', "STARTDLG", ""), OverrideKey('$', "STARTDLG", ""));
  EXPECT_EQ(vokpack::textKey('s', "", "Error"), 0x664abaa4u);
}

}  // namespace
