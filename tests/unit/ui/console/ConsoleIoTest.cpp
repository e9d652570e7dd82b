// Line input of the terminal front end: line ends, overlong lines, the end of input, a
// Ctrl+C while waiting, and output cleaned of control characters.
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>

#include <thread>

#include "ConsoleFixture.h"
#include "ui/console/ConsoleBreak.h"

namespace {

TEST(ConsoleIo, ReadsLinesWithEitherLineEndAndAPartialLastLine) {
  ConsoleFixture console("first\r\nsecond\n\nlast");
  char line[64];
  const char* expected[] = {"first", "second", "", "last"};
  for (const char* want : expected) {
    ASSERT_TRUE(console.io().readLine(line, sizeof line));
    EXPECT_STREQ(line, want);
  }
  EXPECT_FALSE(console.io().readLine(line, sizeof line));
  EXPECT_STREQ(line, "");
}

TEST(ConsoleIo, DropsThePartOfALineThatDoesNotFit) {
  ConsoleFixture console("abcdefgh\nxy\n");
  char line[4];
  ASSERT_TRUE(console.io().readLine(line, sizeof line));
  EXPECT_STREQ(line, "abc");
  ASSERT_TRUE(console.io().readLine(line, sizeof line));
  EXPECT_STREQ(line, "xy");  // the rest of the long line did not become an answer
}

TEST(ConsoleIo, CtrlCWhileWaitingEndsTheReadAsCancelled) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);  // the write end stays open: the read would wait for ever
  ConsoleIo io(fds[0], -1, false, false);
  InstallBreakHandler();
  pthread_t reader = pthread_self();
  std::thread interrupter([reader] {
    usleep(100 * 1000);
    pthread_kill(reader, SIGINT);
  });
  char line[16];
  EXPECT_FALSE(io.readLine(line, sizeof line));
  interrupter.join();
  EXPECT_TRUE(BreakRequested());
  RemoveBreakHandler();
  EXPECT_FALSE(BreakRequested());
  close(fds[0]);
  close(fds[1]);
}

TEST(ConsoleIo, APendingBreakCancelsTheNextQuestion) {
  ConsoleFixture console("yes\n");
  RequestBreak();
  char line[16];
  EXPECT_FALSE(console.io().readLine(line, sizeof line));
  RemoveBreakHandler();
  EXPECT_TRUE(console.io().readLine(line, sizeof line));
  EXPECT_STREQ(line, "yes");
}

TEST(ConsoleIo, ControlCharactersOfNamesNeverReachTheTerminal) {
  ConsoleFixture console("");
  console.io().print("Extracting %s\n", "evil\033]0;title\007\r\x7f.txt\tx");
  EXPECT_EQ(console.output(), "Extracting evil\\x1b]0;title\\x07\\r\\x7f.txt\tx\n");
  console.io().printText("two\r\nlines\r\xc2\x9b");
  EXPECT_EQ(console.output(), "two\nlines\\r\\u009b");
}

}  // namespace
