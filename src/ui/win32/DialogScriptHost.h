// A dialog as the installer script's host: its title, the start dialog's destination
// field and its list, the start question, ending the dialog, and hiding the main window
// while a program runs.
#pragma once

#include <windows.h>

#include "script/ScriptHost.h"

class DialogScriptHost final : public ScriptHost {
 public:
  explicit DialogScriptHost(HWND window = nullptr) : window_(window) {}

  void setTitle(const char* title) override;
  void setDestination(const char* folder) override;
  void addDestinationChoice(const char* folder) override;
  bool askYesNo(const char* question, const char* title) override;
  void endDialog(int result) override;
  bool hideMainWindow() override;
  void showMainWindow() override;

 private:
  HWND window_;
};
