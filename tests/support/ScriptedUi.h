// A front end for tests: answers prompts from queues set up by the test and records
// everything the logic reported, so tests assert on reports rather than on text output.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "ui/UserInterface.h"

struct RecordedMessage {
  bool isError;
  std::string text;
};

class ScriptedUi : public UserInterface {
 public:
  ScriptedUi();            // installs itself as the active front end
  ~ScriptedUi() override;  // restores the silent one

  // Answers, consumed in order. An empty queue answers Cancel / false.
  std::deque<std::string> passwords;
  std::deque<std::string> nextVolumes;  // "" keeps the proposed name; "<cancel>" cancels
  std::deque<ReplaceChoice> replaceChoices;
  std::deque<std::string> renames;  // "<cancel>" cancels the rename dialog
  std::deque<bool> writeRetries;
  // Also writes each message to stderr as "[text]", where a death test can see it.
  bool echoMessages = false;

  // Records.
  std::vector<RecordedMessage> messages;
  std::vector<std::string> passwordPrompts;
  std::vector<std::string> volumePrompts;
  std::vector<std::string> replacePrompts;
  std::vector<uint64_t> replaceSizes;  // the incoming file's size, one per replace prompt
  std::vector<std::string> writeRetryPrompts;
  std::vector<int> progress;
  int pumps = 0;
  int fatalFinishes = 0;

  std::vector<std::string> errors() const;
  std::vector<std::string> infos() const;

  bool promptPassword(const char* name, char* password) override;
  bool promptNextVolume(char* name) override;
  ReplaceChoice promptReplace(const char* name, uint64_t newSize, uint32_t newDosTime) override;
  bool promptRename(char* name) override;
  bool promptWriteRetry(const char* message) override;
  void appendMessage(bool isError, const char* text) override;
  void setProgress(int percent) override;
  void pumpOneMessage() override;
  void finishAfterFatalError() override;
};
