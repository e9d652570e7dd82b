// DiskFile: ownership of outputs, the open-file table, positions, and the reports that
// read, write and seek failures lead to.
#include <gtest/gtest.h>

#include <stdio.h>

#include <memory>
#include <string>
#include <vector>

#include "base/ExitStatus.h"
#include "base/RunState.h"
#include "fsys/DiskFile.h"
#include "support/ScriptedUi.h"
#include "support/TempFolder.h"

#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#endif

namespace {

class DiskFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetExitStatus();
    Process().runState = kRunActive;
  }

  std::string name(const char* leaf) const { return temp.moduleName(leaf); }

  // A file of the given size whose byte i is i % 251.
  void makeFile(const char* leaf, size_t size) {
    std::string data(size, 0);
    for (size_t i = 0; i < size; i++) data[i] = char(i % 251);
    temp.writeFile(leaf, data);
  }

  TempFolder temp;
};

TEST_F(DiskFileTest, AnOutputAbandonedWhileOpenIsDeletedOneClosedStays) {
  {
    DiskFile out;
    ASSERT_TRUE(out.createAlways(name("abandoned").c_str(), nullptr));
    out.writeAll("data", 4);
  }
  EXPECT_FALSE(temp.exists("abandoned"));
  {
    DiskFile out;
    ASSERT_TRUE(out.createAlways(name("finished").c_str(), nullptr));
    out.writeAll("data", 4);
    EXPECT_TRUE(out.closeFile());
  }
  EXPECT_EQ(temp.readFile("finished"), "data");
  {
    DiskFile in;  // opened, not created: never deleted
    ASSERT_TRUE(in.openExisting(name("finished").c_str(), nullptr));
    EXPECT_FALSE(in.createdHere());
  }
  EXPECT_TRUE(temp.exists("finished"));
}

TEST_F(DiskFileTest, CloseEverythingDeletesUnfinishedOutputsAndKeepsInputs) {
  makeFile("input", 10);
  DiskFile in, out;
  ASSERT_TRUE(in.openExisting(name("input").c_str(), nullptr));
  ASSERT_TRUE(out.createAlways(name("output").c_str(), nullptr));
  EXPECT_TRUE(DiskFile::closeEverything());
  EXPECT_FALSE(in.isOpen());
  EXPECT_FALSE(out.isOpen());
  EXPECT_TRUE(temp.exists("input"));
  EXPECT_FALSE(temp.exists("output"));
}

TEST_F(DiskFileTest, TheFileBeyondTheTableWorksButIsNotClosedByCloseEverything) {
  std::vector<std::unique_ptr<DiskFile>> files;
  for (int i = 0; i < 257; i++) {
    files.push_back(std::make_unique<DiskFile>());
    const std::string leaf = "f" + std::to_string(i);
    ASSERT_TRUE(files.back()->createAlways(name(leaf.c_str()).c_str(), nullptr)) << leaf;
  }
  DiskFile& last = *files.back();
  last.writeAll("tail", 4);
  EXPECT_TRUE(DiskFile::closeEverything());
  EXPECT_FALSE(files[0]->isOpen());
  EXPECT_FALSE(files[255]->isOpen());
  EXPECT_FALSE(temp.exists("f255"));
  ASSERT_TRUE(last.isOpen());
  last.seekTo(0, plat::kSeekBegin);
  char buffer[8] = {};
  EXPECT_EQ(last.readSome(buffer, sizeof buffer), 4);
  EXPECT_EQ(std::string(buffer, 4), "tail");
  EXPECT_TRUE(last.closeFile());
  EXPECT_EQ(temp.readFile("f256"), "tail");

  // Slots freed by the closes are taken again.
  DiskFile again;
  ASSERT_TRUE(again.createAlways(name("again").c_str(), nullptr));
  EXPECT_TRUE(DiskFile::closeEverything());
  EXPECT_FALSE(again.isOpen());
}

TEST_F(DiskFileTest, SavedPositionRestoresUnlessTheFileWasReopened) {
  makeFile("f", 100);
  DiskFile f;
  ASSERT_TRUE(f.openExisting(name("f").c_str(), nullptr));
  f.seekTo(10, plat::kSeekBegin);
  {
    SavedPosition keep(f);
    f.seekTo(50, plat::kSeekBegin);
  }
  EXPECT_EQ(f.position(), 10);
  {
    SavedPosition keep(f);
    f.closeFile();
    ASSERT_TRUE(f.openExisting(name("f").c_str(), nullptr));
    f.seekTo(30, plat::kSeekBegin);
  }
  EXPECT_EQ(f.position(), 30);
}

TEST_F(DiskFileTest, NegativeRelativeSeeksBecomeAbsolute) {
  makeFile("f", 100);
  DiskFile f;
  ASSERT_TRUE(f.openExisting(name("f").c_str(), nullptr));
  EXPECT_EQ(f.length(), 100);
  EXPECT_EQ(f.position(), 0) << "length keeps the position";
  ASSERT_TRUE(f.trySeek(-10, plat::kSeekEnd));
  EXPECT_EQ(f.position(), 90);
  EXPECT_EQ(f.readByte(), 90);
  ASSERT_TRUE(f.trySeek(-41, plat::kSeekCurrent));
  EXPECT_EQ(f.position(), 50);
  EXPECT_FALSE(f.trySeek(-101, plat::kSeekEnd));
  EXPECT_FALSE(f.trySeek(-1, plat::kSeekBegin));
  f.seekTo(100, plat::kSeekBegin);
  EXPECT_EQ(f.readByte(), 0) << "nothing read at the end";
  EXPECT_EQ(ExitStatus().code, 0);
}

TEST_F(DiskFileTest, SeekingAClosedFileDoesNothingAndSucceeds) {
  DiskFile f;
  EXPECT_TRUE(f.trySeek(12345, plat::kSeekBegin));
  EXPECT_TRUE(f.trySeek(-10, plat::kSeekEnd));
  f.seekTo(7, plat::kSeekCurrent);
  EXPECT_EQ(ExitStatus().code, 0);
  EXPECT_TRUE(f.closeFile()) << "nothing to close";
  EXPECT_EQ(f.closeCount(), 1u);
}

TEST_F(DiskFileTest, PresizeLeavesTheLengthAndRewinds) {
  DiskFile f;
  ASSERT_TRUE(f.createAlways(name("big").c_str(), nullptr));
  f.presize(5000);
  EXPECT_EQ(f.position(), 0);
  EXPECT_EQ(f.length(), 5000);
  f.writeAll("abc", 3);
  f.closeFile();
  const std::string contents = temp.readFile("big");
  EXPECT_EQ(contents.size(), 5000u);
  EXPECT_EQ(contents.substr(0, 3), "abc");
}

TEST_F(DiskFileTest, WideOnlyNameFillsTheNarrowName) {
  wchar16 wide[1024];
  ASSERT_TRUE(plat::ansiToWide(name("wide.txt").c_str(), wide, 1024));
  DiskFile f;
  ASSERT_TRUE(f.createAlways(nullptr, wide));
  EXPECT_EQ(std::string(f.narrowName()), name("wide.txt"));
  EXPECT_TRUE(f.closeAndDelete());
  EXPECT_FALSE(temp.exists("wide.txt"));
}

TEST_F(DiskFileTest, ANameTooLongForTheFieldsIsRefusedNotCut) {
  const std::string longName = name(std::string(1100, 'n').c_str());
  DiskFile f;
  EXPECT_FALSE(f.createAlways(longName.c_str(), nullptr));
  EXPECT_FALSE(f.isOpen());
}

TEST_F(DiskFileTest, OpenAndCreateFailuresAreReported) {
  ScriptedUi ui;
  DiskFile f;
  EXPECT_FALSE(f.openOrReport(name("missing").c_str(), nullptr));
  EXPECT_EQ(ExitStatus().code, 0) << "the caller sets the code of an open failure";
  EXPECT_FALSE(f.createOrReport(name("no\\such\\folder").c_str(), nullptr));
  EXPECT_EQ(ExitStatus().code, ExitCreateFailed);
  ASSERT_EQ(ui.errors().size(), 2u);
  EXPECT_EQ(ui.errors()[0], "Cannot open " + name("missing"));
  EXPECT_EQ(ui.errors()[1], "Cannot create " + name("no\\such\\folder"));
}

TEST_F(DiskFileTest, AnEmptyWriteAsksNothing) {
  temp.writeFile("ro", "x");
  ScriptedUi ui;
  DiskFile f;
  ASSERT_TRUE(f.openExisting(name("ro").c_str(), nullptr));  // writes would fail
  f.writeAll("abc", 0);
  EXPECT_TRUE(ui.writeRetryPrompts.empty());
  EXPECT_EQ(ExitStatus().code, 0);
}

TEST_F(DiskFileTest, WithoutReportsAFailedWriteIsDroppedSilently) {
  temp.writeFile("ro", "x");
  ScriptedUi ui;
  DiskFile f;
  ASSERT_TRUE(f.openExisting(name("ro").c_str(), nullptr));
  f.setReportErrors(false);
  f.writeAll("abc", 3);
  EXPECT_TRUE(ui.writeRetryPrompts.empty());
  EXPECT_EQ(temp.readFile("ro"), "x");
}

// A front end whose Retry answer comes after the user fixed the cause: here the file is
// opened again for writing.
class FixingUi : public ScriptedUi {
 public:
  DiskFile* file = nullptr;
  std::string fileName;
  bool promptWriteRetry(const char* message) override {
    ScriptedUi::promptWriteRetry(message);
    file->openExisting(fileName.c_str(), nullptr, true, false);
    return true;
  }
};

TEST_F(DiskFileTest, RetryAfterAFailedWriteWritesTheBlock) {
  temp.writeFile("ro", "old contents");
  FixingUi ui;
  DiskFile f;
  ui.file = &f;
  ui.fileName = name("ro");
  ASSERT_TRUE(f.openExisting(name("ro").c_str(), nullptr));
  f.writeAll("NEW", 3);
  ASSERT_EQ(ui.writeRetryPrompts.size(), 1u);
  EXPECT_EQ(ui.writeRetryPrompts[0],
            "Write error in the file " + name("ro") + ". Probably the disk is full");
  f.closeFile();
  EXPECT_EQ(temp.readFile("ro"), "NEW contents");
  EXPECT_EQ(ExitStatus().code, 0);
}

// Records each Retry/Cancel question on stderr, where the death test can see it.
class EchoingUi : public ScriptedUi {
 public:
  bool promptWriteRetry(const char* message) override {
    fprintf(stderr, "[asked] ");
    fflush(stderr);
    return ScriptedUi::promptWriteRetry(message);
  }
};

TEST_F(DiskFileTest, CancelAfterAFailedWriteEndsTheRunWithWriteError) {
  temp.writeFile("ro", "x");
  const std::string ro = name("ro"), out = name("unfinished");
  EXPECT_EXIT(
      {
        EchoingUi ui;
        ui.writeRetries = {true};  // Retry once (it fails again), then Cancel
        DiskFile unfinished;
        unfinished.createAlways(out.c_str(), nullptr);
        DiskFile f;
        f.openExisting(ro.c_str(), nullptr);
        f.writeAll("abc", 3);
        fprintf(stderr, "[survived]");
      },
      ::testing::ExitedWithCode(ExitWriteFailed), "\\[asked\\] \\[asked\\] $");
  EXPECT_FALSE(temp.exists("unfinished")) << "the fatal exit deletes unfinished outputs";
  EXPECT_EQ(temp.readFile("ro"), "x");
}

#ifndef _WIN32
// A front end that lifts the file-size limit before answering Retry.
class LimitLiftingUi : public ScriptedUi {
 public:
  rlimit saved{};
  bool promptWriteRetry(const char* message) override {
    ScriptedUi::promptWriteRetry(message);
    setrlimit(RLIMIT_FSIZE, &saved);
    return true;
  }
};

TEST_F(DiskFileTest, RetryAfterAPartialWriteRewritesTheWholeBlock) {
  LimitLiftingUi ui;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &ui.saved), 0);
  void (*previous)(int) = signal(SIGXFSZ, SIG_IGN);
  std::string block(4096, 0);
  for (size_t i = 0; i < block.size(); i++) block[i] = char('a' + i % 26);
  DiskFile f;
  ASSERT_TRUE(f.createAlways(name("partial").c_str(), nullptr));
  rlimit small = ui.saved;
  small.rlim_cur = 100;  // the first write stops after 100 bytes
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  f.writeAll(block.data(), uint32_t(block.size()));
  setrlimit(RLIMIT_FSIZE, &ui.saved);
  signal(SIGXFSZ, previous);
  EXPECT_EQ(ui.writeRetryPrompts.size(), 1u);
  EXPECT_EQ(f.position(), 4096);
  f.closeFile();
  EXPECT_EQ(temp.readFile("partial"), block);
}
#endif

TEST_F(DiskFileTest, AFailedReadEndsTheRunWithFatalError) {
  const std::string out = name("w");
  EXPECT_EXIT(
      {
        ScriptedUi ui;
        DiskFile f;
        f.createAlways(out.c_str(), nullptr);
        f.closeFile();
        // The handle is closed, so the system refuses the read.
        char buffer[4];
        f.readSome(buffer, sizeof buffer);
        fprintf(stderr, "[survived]");
      },
      ::testing::ExitedWithCode(ExitFatal), "");
  DiskFile quiet;
  quiet.setReportErrors(false);
  char buffer[4];
  EXPECT_EQ(quiet.readSome(buffer, sizeof buffer), -1);
}

}  // namespace
