// What the script tests share: a host that records what the script did to its dialog,
// and a fixture that starts every test from fresh settings and run state.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>

#include <deque>
#include <string>
#include <vector>

#include "base/RunState.h"
#include "script/ScriptHost.h"
#include "script/SfxSettings.h"

class RecordingHost : public ScriptHost {
 public:
  void setTitle(const char* title) override { titles.push_back(title); }
  void setDestination(const char* folder) override { destination = folder; }
  void addDestinationChoice(const char* folder) override { choices.push_back(folder); }
  bool askYesNo(const char* question, const char* title) override {
    questions.push_back(std::string(question) + "|" + title);
    const bool yes = answers.empty() ? false : answers.front();
    if (!answers.empty()) answers.pop_front();
    return yes;
  }
  void endDialog(int result) override { endedWith = result; }
  bool hideMainWindow() override {
    hides++;
    return true;
  }
  void showMainWindow() override { shows++; }

  std::vector<std::string> titles;
  std::string destination;
  std::vector<std::string> choices;
  std::vector<std::string> questions;
  std::deque<bool> answers;
  int endedWith = -1;
  int hides = 0, shows = 0;
};

class ScriptTest : public ::testing::Test {
 protected:
  void SetUp() override { reset(); }
  void TearDown() override { reset(); }

  static void reset() {
    SfxSettingsData& settings = SfxSettings();
    free(settings.dialogText);
    free(settings.licenseText);
    settings = SfxSettingsData();
    Process().runState = kRunActive;
    Process().commandTail[0] = 0;
  }

  RecordingHost host;
};
