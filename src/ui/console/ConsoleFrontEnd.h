// The terminal front end of the POSIX module: the prompts of ConsoleUi on standard input
// and error, and the start window of ConsoleStart.
#pragma once

#include "ui/FrontEnd.h"
#include "ui/console/ConsoleIo.h"
#include "ui/console/ConsoleStart.h"
#include "ui/console/ConsoleUi.h"

class ConsoleFrontEnd : public FrontEnd {
 public:
  ConsoleFrontEnd() : io_(-1, -1, false, false), ui_(io_), start_(ui_) {}

  void initialize() override;
  void shutdown() override;

  bool promptPassword(const char* name, char* password) override {
    return ui_.promptPassword(name, password);
  }
  bool promptNextVolume(char* name) override { return ui_.promptNextVolume(name); }
  ReplaceChoice promptReplace(const char* name, uint64_t newSize, uint32_t newDosTime) override {
    return ui_.promptReplace(name, newSize, newDosTime);
  }
  bool promptRename(char* name) override { return ui_.promptRename(name); }
  bool promptWriteRetry(const char* message) override { return ui_.promptWriteRetry(message); }
  void appendMessage(bool isError, const char* text) override {
    ui_.appendMessage(isError, text);
  }
  void setProgress(int percent) override { ui_.setProgress(percent); }
  void pumpOneMessage() override { ui_.pumpOneMessage(); }
  void finishAfterFatalError() override;

  StartPresenter& startPresenter() { return start_; }

 private:
  ConsoleIo io_;
  ConsoleUi ui_;
  ConsoleStart start_;
};
