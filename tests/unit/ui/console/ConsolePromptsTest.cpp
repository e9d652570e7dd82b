// The terminal's prompts: replace answers and the rename step, next volume, password,
// write retry; end of input is always the dialog's Cancel.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <time.h>
#include <utime.h>

#include <thread>

#include "ConsoleFixture.h"
#include "base/RunState.h"
#include "support/TempFolder.h"
#include "ui/Prompts.h"
#include "ui/console/ReplaceDetails.h"

namespace {

// Installs the console as the active front end with a clean run state.
class ActiveConsole : public ConsoleFixture {
 public:
  explicit ActiveConsole(const std::string& input) : ConsoleFixture(input) {
    Process().runState = kRunActive;
    ReplacePolicy().overwriteAll = false;
    ReplacePolicy().skipExisting = false;
    setActiveUi(&ui());
  }
  ~ActiveConsole() {
    setActiveUi(nullptr);
    Process().runState = kRunActive;
    ReplacePolicy().overwriteAll = false;
    ReplacePolicy().skipExisting = false;
  }
};

constexpr const char* kReplaceQuestion = "[Y]es, [N]o, [A]ll, N[e]ver, [R]ename, [C]ancel ? ";

uint32_t DosTime(int year, int month, int day, int hour, int minute, int second) {
  return static_cast<uint32_t>((year - 1980) << 25 | month << 21 | day << 16 | hour << 11 |
                               minute << 5 | second / 2);
}

TEST(ConsoleReplace, EveryAnswerMapsToItsChoice) {
  struct Case {
    const char* input;
    ReplaceChoice expected;
    int questions;
  };
  const Case cases[] = {
      {"y\n", kReplaceYes, 1},         {"N\n", kReplaceNo, 1},
      {"a\n", kReplaceYesAll, 1},      {"e\n", kReplaceNoAll, 1},
      {"never\n", kReplaceNoAll, 1},   {"r\n", kReplaceRename, 1},
      {"C\n", kReplaceCancel, 1},      {" Yes \n", kReplaceYes, 1},
      {"maybe\n\nn\n", kReplaceNo, 3}, {"", kReplaceCancel, 1},
      {"what\n", kReplaceCancel, 2},
  };
  for (const Case& c : cases) {
    ConsoleFixture console(c.input);
    EXPECT_EQ(console.ui().promptReplace("missing/file.txt", 10, 0), c.expected) << c.input;
    std::string out = console.output();
    EXPECT_EQ(CountOf(out, kReplaceQuestion), static_cast<size_t>(c.questions)) << c.input;
    EXPECT_NE(out.find("missing/file.txt"), std::string::npos);
  }
}

TEST(ConsoleReplace, CancelledRenameGoesBackToTheQuestion) {
  struct Case {
    const char* input;
    ReplaceAnswer answer;
    const char* name;
    RunState state;
  };
  const Case cases[] = {
      {"r\n\ny\n", kAnswerReplace, "old.txt", kRunActive},     // empty new name: back, then Yes
      {"r\nnew.txt\n", kAnswerRename, "new.txt", kRunActive},   // confirmed rename
      {"r\n", kAnswerCancel, "old.txt", kRunCancelled},         // end of input in both questions
      {"r\n\nr\n\nn\n", kAnswerSkip, "old.txt", kRunActive},  // twice back, then No
  };
  for (const Case& c : cases) {
    ActiveConsole console(c.input);
    char name[kNameSize] = "old.txt";
    EXPECT_EQ(AskReplace(name, 1, 0), c.answer) << c.input;
    EXPECT_STREQ(name, c.name) << c.input;
    EXPECT_EQ(Process().runState, c.state) << c.input;
  }
}

TEST(ConsoleReplace, AllAndNeverCoverTheFollowingFilesWithoutAsking) {
  for (const char* input : {"a\n", "e\n"}) {
    ActiveConsole console(input);
    char name[kNameSize] = "one.txt";
    const ReplaceAnswer first = AskReplace(name, 1, 0);
    console.output();
    const ReplaceAnswer second = AskReplace(name, 1, 0);
    EXPECT_EQ(console.output(), "") << input;  // no second question
    EXPECT_EQ(first, second);
    EXPECT_EQ(first, input[0] == 'a' ? kAnswerReplace : kAnswerSkip);
  }
}

TEST(ConsoleReplace, RenameKeepsAtMost79BytesWithoutSplittingACharacter) {
  struct Case {
    std::string typed;
    std::string kept;
  };
  const Case cases[] = {
      {std::string(100, 'x'), std::string(79, 'x')},
      {std::string(78, 'x') + "\xC3\xA9" + "z", std::string(78, 'x')},
      {std::string(77, 'x') + "\xC3\xA9" + "z", std::string(77, 'x') + "\xC3\xA9"},
  };
  for (const Case& c : cases) {
    ConsoleFixture console(c.typed + "\n");
    char name[kNameSize] = "old.txt";
    ASSERT_TRUE(console.ui().promptRename(name));
    EXPECT_EQ(std::string(name), c.kept);
  }
}

TEST(ConsoleReplace, ShowsSizesAndDatesOfBothFiles) {
  TempFolder folder;
  folder.writeFile("old.bin", std::string(1234, 'o'));
  struct tm when = {};
  when.tm_year = 2020 - 1900;
  when.tm_mon = 4;
  when.tm_mday = 6;
  when.tm_hour = 7;
  when.tm_min = 8;
  when.tm_isdst = -1;
  struct utimbuf times = {mktime(&when), mktime(&when)};
  ASSERT_EQ(utime(folder.name("old.bin").c_str(), &times), 0);

  ConsoleFixture console("n\n");
  console.ui().promptReplace(folder.moduleName("old.bin").c_str(), 5000000000ull,
                             DosTime(2021, 7, 4, 13, 45, 10));
  const std::string out = console.output();
  EXPECT_NE(out.find(folder.name("old.bin")), std::string::npos) << out;
  EXPECT_NE(out.find("1,234 bytes, modified on 2020-05-06 07:08"), std::string::npos) << out;
  EXPECT_NE(out.find("5,000,000,000 bytes, modified on 2021-07-04 13:45"), std::string::npos)
      << out;
}

TEST(ConsoleReplace, AFolderShowsNoSizeAndAMissingFileOnlyItsName) {
  TempFolder folder;
  ASSERT_EQ(mkdir(folder.name("sub").c_str(), 0755), 0);
  ReplaceDetails asFolder = DescribeReplace(folder.moduleName("sub").c_str(), 0,
                                            DosTime(2000, 1, 2, 3, 4, 0));
  ASSERT_TRUE(asFolder.found);
  EXPECT_EQ(std::string(asFolder.existing).find("bytes"), std::string::npos);
  EXPECT_STREQ(asFolder.incoming, "  modified on 2000-01-02 03:04");

  ReplaceDetails missing = DescribeReplace(folder.moduleName("none").c_str(), 5, 0);
  EXPECT_FALSE(missing.found);

  ConsoleFixture console("y\n");
  console.ui().promptReplace(folder.moduleName("none").c_str(), 5, 0);
  EXPECT_EQ(console.output().find("bytes"), std::string::npos);
}

// The name a prompt shows stays on its one line: a line break or an escape sequence in
// it is shown escaped.
TEST(ConsoleReplace, TheNameIsShownOnOneLineEscaped) {
  ConsoleFixture console("n\n");
  console.ui().promptReplace("dir\\a\nforged\x1b[2J.txt", 5, 0);
  const std::string out = console.output();
  EXPECT_NE(out.find("  dir/a\\nforged\\x1b[2J.txt\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("\x1b[2J"), std::string::npos) << out;
}

TEST(ConsoleReplace, CountsAreGroupedByThousands) {
  const std::pair<uint64_t, const char*> cases[] = {
      {0, "0"},
      {999, "999"},
      {1000, "1,000"},
      {5000000000ull, "5,000,000,000"},
      {UINT64_MAX, "18,446,744,073,709,551,615"},
  };
  for (const auto& c : cases) {
    char out[32];
    FormatCount(c.first, out, sizeof out);
    EXPECT_STREQ(out, c.second);
  }
}

TEST(ConsoleNextVolume, EnterKeepsTheNameATypedNameReplacesItQCancels) {
  struct Case {
    const char* input;
    bool ok;
    const char* name;
  };
  const Case cases[] = {
      {"\n", true, "setup.part2.vok"},
      {"other/disk2.vok\n", true, "other/disk2.vok"},
      {"q\n", false, "setup.part2.vok"},
      {"Q\n", false, "setup.part2.vok"},
      {"", false, "setup.part2.vok"},
  };
  for (const Case& c : cases) {
    ConsoleFixture console(c.input);
    char name[kNameSize] = "setup.part2.vok";
    EXPECT_EQ(console.ui().promptNextVolume(name), c.ok) << c.input;
    EXPECT_STREQ(name, c.name) << c.input;
    EXPECT_NE(console.output().find("setup.part2.vok"), std::string::npos);
  }
}

TEST(ConsolePassword, ReadsOneLineOfAtMost127Characters) {
  struct Case {
    std::string input;
    bool ok;
    std::string password;
  };
  const Case cases[] = {
      {"secret\nnext\n", true, "secret"},
      {"\n", true, ""},
      {"", false, ""},
      {std::string(200, 'p') + "\n", true, std::string(127, 'p')},
  };
  for (const Case& c : cases) {
    ConsoleFixture console(c.input);
    char password[kPasswordSize];
    memset(password, 'z', sizeof password);
    EXPECT_EQ(console.ui().promptPassword("data.bin", password), c.ok);
    EXPECT_EQ(std::string(password), c.password);
  }
}

TEST(ConsolePassword, IsNotEchoedOnATerminal) {
  Pty pty;
  ConsoleIo io(pty.slave, pty.slave, true, true);
  ConsoleUi ui(io);
  char password[kPasswordSize] = {};
  bool ok = false;
  std::thread asker([&] { ok = ui.promptPassword("data.bin", password); });

  // Type only once the question is on the screen: echo is off by then.
  std::string screen;
  for (int i = 0; i < 100 && screen.find("Password: ") == std::string::npos; i++)
    screen += pty.drain(20);
  ASSERT_NE(screen.find("Password: "), std::string::npos) << screen;
  ASSERT_EQ(write(pty.master, "hunter2\n", 8), 8);
  asker.join();
  screen += pty.drain();

  EXPECT_TRUE(ok);
  EXPECT_STREQ(password, "hunter2");
  EXPECT_EQ(screen.find("hunter2"), std::string::npos) << screen;
  termios after;
  tcgetattr(pty.slave, &after);
  EXPECT_TRUE(after.c_lflag & ECHO) << "echo is back after the question";
}

TEST(ConsoleWriteRetry, RetryOrCancel) {
  const std::pair<const char*, bool> cases[] = {
      {"r\n", true}, {"Retry\n", true}, {"c\n", false}, {"", false}, {"x\nr\n", true},
  };
  for (const auto& c : cases) {
    ConsoleFixture console(c.first);
    EXPECT_EQ(console.ui().promptWriteRetry("Write error in the file a.bin"), c.second)
        << c.first;
    EXPECT_NE(console.output().find("Error: Write error in the file a.bin"), std::string::npos);
  }
}

}  // namespace
