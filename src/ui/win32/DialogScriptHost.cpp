// What the installer script does to the dialog it runs with.
#include "ui/win32/DialogScriptHost.h"

#include "ui/win32/DialogHook.h"
#include "ui/win32/FrontEndState.h"
#include "ui/win32/ResourceIds.h"

void DialogScriptHost::setTitle(const char* title) { SetWindowTextA(window_, title); }

void DialogScriptHost::setDestination(const char* folder) {
  SetDlgItemTextA(window_, IDC_START_DESTINATION, folder);
}

void DialogScriptHost::addDestinationChoice(const char* folder) {
  SendDlgItemMessageA(window_, IDC_START_DESTINATION, CB_ADDSTRING, 0,
                      reinterpret_cast<LPARAM>(folder));
}

bool DialogScriptHost::askYesNo(const char* question, const char* title) {
  return ShowMessageBox(window_, question, title, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void DialogScriptHost::endDialog(int result) { EndDialog(window_, result); }

bool DialogScriptHost::hideMainWindow() {
  HWND main = UiState().mainWindow;
  if (main == nullptr || !IsWindowVisible(main)) return false;
  ShowWindow(main, SW_HIDE);
  return true;
}

void DialogScriptHost::showMainWindow() {
  if (UiState().mainWindow) ShowWindow(UiState().mainWindow, SW_SHOWNORMAL);
}
