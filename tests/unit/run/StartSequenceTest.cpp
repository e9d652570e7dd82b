// The start sequence against a scripted presenter: which steps a front end is asked to
// present, in which order, and how the run ends, for installers that run silently, whose
// licence or temporary-folder question is declined, whose start is declined, that install
// normally, and whose destination cannot be entered.
#include <gtest/gtest.h>

#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <deque>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "ArchiveWriter.h"
#include "VolumeTarget.h"
#include "base/ExitStatus.h"
#include "base/RunState.h"
#include "platform/Platform.h"
#include "run/Entry.h"
#include "run/StartSequence.h"
#include "script/ScriptHost.h"
#include "script/SfxSettings.h"
#include "support/ScriptedUi.h"
#include "support/TempFolder.h"

namespace {

using Steps = std::vector<std::string>;

// The start window as a list of what it was asked to do. Its answers: accept the licence
// or not, answer the script's questions, start the installation (into destination) or
// cancel when the sequence waits for the user.
class ScriptedStart final : public StartPresenter, public ScriptHost {
 public:
  bool acceptsLicense = true;
  std::deque<bool> yesNoAnswers;
  bool starts = true;
  std::string destination;
  bool messagesAlreadyShown = false;  // an error line was written while the comment was read
  Steps steps;

  void present(StartSteps& sequence) override {
    const StartNext next = sequence.open(*this);
    steps.push_back(nameOf(next));
    if (next == StartNext::kStop) return;
    if (next == StartNext::kAwaitUser && !starts) {
      steps.push_back(sequence.cancel(false) ? "cancel closes" : "cancel waits");
      return;
    }
    sequence.install(*this, destination.c_str());
  }

  ScriptHost& startHost() override { return *this; }
  bool messagesShown() override { return messagesAlreadyShown; }
  void showStartText(const char* text) override {
    if (text == nullptr)
      steps.push_back("text none");
    else if (strstr(text, "<b>Install</b>") != nullptr)
      steps.push_back("text help");
    else
      steps.push_back(std::string("text ") + text);
  }
  bool askLicense(StartSteps& sequence) override {
    LicenseHost dialog;
    const char* license = sequence.loadLicense(dialog);
    if (license == nullptr) {
      steps.push_back("licence none");
      return true;
    }
    steps.push_back("licence " + dialog.title + ": " + license);
    return acceptsLicense;
  }
  void lockDestination(bool folder, bool chooser) override {
    steps.push_back(std::string("lock") + (folder ? " folder" : "") + (chooser ? " chooser" : ""));
  }
  void beginInstall() override { steps.push_back("begin install"); }
  void endInstall() override { steps.push_back("end install"); }
  void reportInaccessibleFolder(const char* text) override {
    steps.push_back(std::string("inaccessible ") + text);
    Process().errorMessageCount++;
  }
  void showSummary(const char* text) override { steps.push_back(std::string("summary ") + text); }
  void close() override { steps.push_back("close"); }

  // The start window as the script's host.
  void setTitle(const char* title) override { steps.push_back(std::string("title ") + title); }
  void setDestination(const char*) override {}
  void addDestinationChoice(const char*) override {}
  bool askYesNo(const char* question, const char* title) override {
    steps.push_back(std::string("question ") + title + ": " + question);
    const bool yes = !yesNoAnswers.empty() && yesNoAnswers.front();
    if (!yesNoAnswers.empty()) yesNoAnswers.pop_front();
    return yes;
  }
  void endDialog(int result) override { steps.push_back("end dialog " + std::to_string(result)); }

 private:
  struct LicenseHost final : ScriptHost {
    std::string title;
    void setTitle(const char* text) override { title = text; }
    void setDestination(const char*) override {}
    void addDestinationChoice(const char*) override {}
    bool askYesNo(const char*, const char*) override { return false; }
    void endDialog(int) override {}
  };

  static const char* nameOf(StartNext next) {
    switch (next) {
      case StartNext::kStop: return "stop";
      case StartNext::kAwaitUser: return "await user";
      case StartNext::kInstallAtOnce: return "install at once";
      case StartNext::kInstallOnceShown: return "install once shown";
    }
    return "?";
  }
};

void resetRun() {
  ResetExitStatus();
  ProcessState& process = Process();
  process.runState = kRunActive;
  process.errorMessageCount = 0;
  SfxSettingsData& settings = SfxSettings();
  free(settings.dialogText);
  free(settings.licenseText);
  settings = SfxSettingsData();
  ArchiveComment& comment = Comment();
  if (comment.length > 0) free(comment.text);
  comment = ArchiveComment();
}

// An installer archive holding one file, with the script as its comment (none when empty).
std::string writeInstaller(const TempFolder& dir, const std::string& script) {
  vokpack::ArchiveWriter writer(vokpack::WriterOptions{});
  TimeValue time;
  time.year = 2024, time.month = 3, time.day = 9;
  writer.add(vokpack::memoryFile("readme.txt", vokpack::Bytes{'h', 'i'}, time));
  if (!script.empty()) {
    vokpack::Comment comment;
    comment.text = script;
    comment.time = time;
    writer.setComment(comment);
  }
  const std::string name = dir.name("setup.vok");
  vokpack::FileVolumes target(name, false);
  const vokpack::WriterError e = writer.write(target);
  EXPECT_FALSE(e) << e.message;
  return name;
}

struct Case {
  const char* name;
  const char* script;       // the archive comment; empty: none
  bool acceptsLicense;      // the user's answers
  bool yesToQuestions;
  bool starts;
  const char* destination;  // in the test's folder
  bool folderInTheWay;      // a folder of the installed file's name is there already
  Steps steps;
  int32_t exitCode;
  RunState runState;
  bool extracted;
};

const char* const kTerms = "licence Terms: You agree.\r\n";

const Case kCases[] = {
    {"normal install", "Title=Demo\r\nText=Welcome\r\n", true, true, true, "dest", false,
     {"title Demo", "text Welcome", "licence none", "lock", "await user", "begin install",
      "end install", "close"},
     ExitOk, kRunActive, true},
    {"no comment: help text, no script steps", "", true, true, true, "dest", false,
     {"text help", "lock", "await user", "begin install", "end install", "close"},
     ExitOk, kRunActive, true},
    {"silent from the script", "Silent=1\r\nText=Welcome\r\n", true, true, true, "dest", false,
     {"lock", "install at once", "begin install", "end install", "close"},
     ExitOk, kRunActive, true},
    {"silent with the window shown", "Silent=2\r\n", true, true, true, "dest", false,
     {"licence none", "lock folder", "install once shown", "begin install", "end install",
      "close"},
     ExitOk, kRunActive, true},
    {"licence accepted", "License=Terms\r\n{\r\nYou agree.\r\n}\r\n", true, true, true, "dest", false,
     {"text help", kTerms, "lock", "await user", "begin install", "end install", "close"},
     ExitOk, kRunActive, true},
    {"licence declined", "License=Terms\r\n{\r\nYou agree.\r\n}\r\n", false, true, true, "dest", false,
     {"text help", kTerms, "end dialog 1", "stop"},
     ExitUserBreak, kRunCancelled, false},
    {"temporary-folder question declined", "TempMode=Go on?@Setup\r\n", true, false, true, "dest", false,
     {"licence none", "question Setup: Go on?", "end dialog 1", "lock folder chooser", "stop"},
     ExitUserBreak, kRunCancelled, false},
    {"start declined", "Text=Welcome\r\n", true, true, false, "dest", false,
     {"text Welcome", "licence none", "lock", "await user", "cancel closes"},
     ExitUserBreak, kRunClosing, false},
    {"errors keep the window for the summary", "Overwrite\r\n", true, true, true, "dest", true,
     {"text help", "licence none", "lock", "await user", "begin install", "end install", "summary"},
     ExitCreateFailed, kRunActive, false},
    {"destination cannot be entered", "", true, true, true, "setup.vok/dest", false,
     {"text help", "lock", "await user", "inaccessible"},
     ExitWarning, kRunActive, false},
    // A folder that can be entered but not written, for every user root included.
    {"destination cannot be written", "", true, true, true, "/proc/self", false,
     {"text help", "lock", "await user", "unwritable"},
     ExitWarning, kRunActive, false},
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// The install enters the destination: the test's folder is left again before it goes.
class StartSequenceTest : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    resetRun();
    ASSERT_TRUE(back_.ok());
  }
  void TearDown() override { resetRun(); }

  TempFolder dir;

 private:
  FolderGuard back_;
};

TEST_P(StartSequenceTest, PresentsTheStepsInOrderAndEndsWithTheirExitCode) {
  const Case& c = GetParam();
  ScriptedUi ui;
  const std::string archive = writeInstaller(dir, c.script);
  snprintf(Process().moduleFileName, kNameSize, "%s", archive.c_str());

  ScriptedStart start;
  start.acceptsLicense = c.acceptsLicense;
  start.yesNoAnswers.push_back(c.yesToQuestions);
  start.starts = c.starts;
  if (c.destination[0] == '/') {
#ifdef _WIN32
    GTEST_SKIP() << "needs a folder that cannot be written, /proc/self on Linux";
#endif
    start.destination = c.destination;
  } else {
    start.destination = dir.name(c.destination);
  }
  if (c.folderInTheWay) std::filesystem::create_directories(dir.name("dest/readme.txt"));
  StartSequence sequence;
  start.present(sequence);
  sequence.runSetupPhase();

  // The texts that name the folder, or are long, are completed here.
  Steps expected = c.steps;
  if (expected.back() == "inaccessible")
    expected.back() += " \"" + start.destination + "\"\nfolder is not accessible";
  if (expected.back() == "unwritable")
    expected.back() = "inaccessible \"" + start.destination + "\"\nfolder is not writable";
  if (expected.back() == "summary")
    expected.back() += " Some files could not be created.\nPlease close all applications, reboot Windows and restart this installation";
  EXPECT_EQ(start.steps, expected);
  EXPECT_EQ(sequence.exitCode(), c.exitCode);
  EXPECT_EQ(Process().runState, c.runState);
  if (!c.folderInTheWay) {
    EXPECT_EQ(dir.readFile(std::string(c.destination) + "/readme.txt"), c.extracted ? "hi" : "<missing>");
  }
  EXPECT_EQ(ui.errors().empty(), !c.folderInTheWay);
}

INSTANTIATE_TEST_SUITE_P(Runs, StartSequenceTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           std::string name;
                           for (const char* p = info.param.name; *p; p++)
                             if (isalnum(static_cast<unsigned char>(*p))) name += *p;
                           return name;
                         });

// An error shown while the comment was read stays: neither the script's text nor the
// help text takes the message window's place.
TEST(StartSequenceMessages, AnErrorShownBeforeTheTextIsNotReplaced) {
  resetRun();
  FolderGuard back;
  TempFolder dir;
  ScriptedUi ui;
  const std::string archive = writeInstaller(dir, "Title=Demo\r\nText=Welcome\r\n");
  snprintf(Process().moduleFileName, kNameSize, "%s", archive.c_str());
  ScriptedStart start;
  start.messagesAlreadyShown = true;
  start.starts = false;
  StartSequence sequence;
  start.present(sequence);
  EXPECT_EQ(start.steps, (Steps{"title Demo", "text none", "licence none", "lock", "await user", "cancel closes"}));
  EXPECT_EQ(SfxSettings().dialogText, nullptr);  // released all the same
  resetRun();
}

}  // namespace
