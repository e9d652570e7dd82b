// The start window on a terminal: the start text and licence as text, the destination
// asked as a question, the summary as an error line. The order is the start sequence's.
#pragma once

#include "base/Types.h"
#include "script/ScriptHost.h"
#include "script/ScriptParser.h"
#include "script/StartPresenter.h"
#include "ui/console/ConsoleUi.h"

// The script's view of the terminal: the title and destination are kept for the start
// step, the start question is asked on the terminal.
class ConsoleScriptHost final : public ScriptHost {
 public:
  explicit ConsoleScriptHost(ConsoleUi& ui) : ui_(ui) {}

  void setTitle(const char* title) override;
  void setDestination(const char* folder) override;
  void addDestinationChoice(const char*) override {}
  bool askYesNo(const char* question, const char* title) override;
  void endDialog(int) override {}

  const char* title() const { return title_; }
  const char* destination() const { return destination_; }

 private:
  ConsoleUi& ui_;
  char title_[kScriptBufferSize] = {};
  char destination_[kNameSize] = {};
};

class ConsoleStart final : public StartPresenter {
 public:
  explicit ConsoleStart(ConsoleUi& ui) : ui_(ui), host_(ui) {}

  void present(StartSteps& steps) override;
  ScriptHost& startHost() override { return host_; }
  bool messagesShown() override { return ui_.messagesWritten(); }
  void showStartText(const char* text) override;
  void showHelpText(const char* help) override;
  bool askLicense(StartSteps& steps) override;
  void lockDestination(bool, bool chooser) override { folderFixed_ = chooser; }
  void beginInstall() override {}
  void endInstall() override {}
  void reportInaccessibleFolder(const char* text) override;
  void showSummary(const char* text) override;
  void close() override {}

 private:
  void start(StartSteps& steps, bool ask);

  ConsoleUi& ui_;
  ConsoleScriptHost host_;
  bool folderFixed_ = false;  // temporary mode: the user only says whether to start
};
