// The dialogs' call points into the installer script: a dialog seen as the script's host
// (title, destination field and its list, the start question, ending the dialog, hiding
// the main window while a program runs).
#include "ui/win32/ScriptPhases.h"

#include "run/Entry.h"
#include "script/ScriptActions.h"
#include "script/ScriptHost.h"
#include "script/ScriptRunner.h"
#include "ui/win32/FrontEndState.h"
#include "ui/win32/ResourceIds.h"

namespace {

class DialogScriptHost final : public ScriptHost {
 public:
  explicit DialogScriptHost(HWND window) : window_(window) {}

  void setTitle(const char* title) override { SetWindowTextA(window_, title); }
  void setDestination(const char* folder) override {
    SetDlgItemTextA(window_, IDC_START_DESTINATION, folder);
  }
  void addDestinationChoice(const char* folder) override {
    SendDlgItemMessageA(window_, IDC_START_DESTINATION, CB_ADDSTRING, 0,
                        reinterpret_cast<LPARAM>(folder));
  }
  bool askYesNo(const char* question, const char* title) override {
    return MessageBoxA(window_, question, title, MB_YESNO | MB_ICONQUESTION) == IDYES;
  }
  void endDialog(int result) override { EndDialog(window_, result); }
  bool hideMainWindow() override {
    HWND main = UiState().mainWindow;
    if (main == nullptr || !IsWindowVisible(main)) return false;
    ShowWindow(main, SW_HIDE);
    return true;
  }
  void showMainWindow() override {
    if (UiState().mainWindow) ShowWindow(UiState().mainWindow, SW_SHOWNORMAL);
  }

 private:
  HWND window_;
};

}  // namespace

void RunDialogScriptPhase(HWND window, DialogScriptPhase phase) {
  if (Comment().length <= 0) return;
  DialogScriptHost host(window);
  RunScript(&host, Comment().text, static_cast<ScriptPhase>(phase));
}

bool RunDialogInstall(HWND window, const char* destination) {
  DialogScriptHost host(window);
  return RunInstall(destination, &host);
}

void RemoveTempFolderAfterFatalError() { RemoveTempFolder(); }
