// "STARTDLG", the start window on Windows. It presents the start sequence's steps (texts,
// licence, destination, progress, summary) and turns its own events into steps: opening,
// Install and Cancel. After errors Install reads "Close" and only closes the dialog.
#include "ui/win32/StartDialog.h"

#include <windows.h>
#include <commctrl.h>
#include <richedit.h>

#include "base/RunState.h"
#include "base/Types.h"
#include "script/StartPresenter.h"
#include "ui/Text.h"
#include "ui/win32/CommentViewer.h"
#include "ui/win32/DialogHook.h"
#include "ui/win32/DialogScriptHost.h"
#include "ui/win32/FolderChooser.h"
#include "ui/win32/FrontEndState.h"
#include "ui/win32/MessagePump.h"
#include "ui/win32/PromptDialogs.h"
#include "ui/win32/ResourceIds.h"
#include "ui/win32/SidePicture.h"
#include "ui/win32/UiComponents.h"
#include "ui/win32/UnattendedRun.h"

namespace {

constexpr DWORD kRichEditStyle = 0x50A10844;  // child, visible, vertical scroll bar, border,
                                              // tab stop, read-only, auto vertical scroll,
                                              // multi-line
constexpr LPARAM kMessageTextLimit = 4194304;

void relabelInstallAsClose(HWND dialog) { SetDlgItemTextA(dialog, IDOK, LoadText(kTextClose)); }

// The installation disabled Install and ended without enabling it again: Close takes
// the focus, so Enter and Space close the dialog.
void focusClose(HWND dialog) {
  HWND close = GetDlgItem(dialog, IDOK);
  EnableWindow(close, TRUE);
  SendMessageA(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(close), TRUE);
}

void showErrorBox(HWND owner, const char* text) {
  ShowMessageBox(owner, text, LoadText(kTextError), MB_OK | MB_ICONEXCLAMATION);
}

// Replaces the template's edit control by a rich edit control at the same place, so that
// error lines can be coloured; keeps the edit control when the library is missing.
void replaceCommentArea(HWND dialog) {
  HWND old = GetDlgItem(dialog, IDC_START_TEXT);
  RECT area;
  GetWindowRect(old, &area);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&area), 2);
  // Give up the id first, so that the dialog finds the new control by it.
  SetWindowLongPtrA(old, GWLP_ID, 0);
  HWND rich = CreateWindowExA(0, "RichEdit", "", kRichEditStyle, area.left, area.top,
                              area.right - area.left + 1, area.bottom - area.top + 1, dialog,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_START_TEXT)),
                              UiState().instance, nullptr);
  if (rich == nullptr) {
    SetWindowLongPtrA(old, GWLP_ID, IDC_START_TEXT);
    return;
  }
  SetWindowPos(rich, old, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOOWNERZORDER);
  DestroyWindow(old);
  SendMessageA(rich, WM_SETFONT, SendMessageA(dialog, WM_GETFONT, 0, 0), FALSE);
  SendMessageA(rich, EM_EXLIMITTEXT, 0, kMessageTextLimit);
}

void showPictures(HWND dialog) {
  const FrontEndState& ui = UiState();
  if (ui.programIcon)
    SendMessageA(dialog, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(ui.programIcon));
  ShowSidePicture(dialog, IDC_START_PICTURE);
}

void showDestination(HWND dialog) {
  char folder[kNameSize] = {};
  GetCurrentDirectoryA(sizeof folder, folder);
  HWND field = GetDlgItem(dialog, IDC_START_DESTINATION);
  SetWindowTextA(field, folder);
  EnableAutoComplete(field);
}

void setInstallControls(HWND dialog, BOOL enabled) {
  EnableWindow(GetDlgItem(dialog, IDC_START_BROWSE), enabled);
  EnableWindow(GetDlgItem(dialog, IDC_START_DESTINATION), enabled);
  EnableWindow(GetDlgItem(dialog, IDOK), enabled);
}

void clearCommentArea(HWND dialog) {
  HWND area = GetDlgItem(dialog, IDC_START_TEXT);
  if (Process().errorMessageCount == 0) {
    SendMessageA(area, EM_SETSEL, 0, -1);
    SendMessageA(area, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(""));
  }
  SetFocus(area);
}

class StartWindow final : public StartPresenter {
 public:
  void present(StartSteps& steps) override;
  ScriptHost& startHost() override { return host_; }
  bool messagesShown() override { return UiState().messageWindowUsed; }
  void showStartText(const char* text) override;
  bool askLicense(StartSteps& steps) override { return RunLicenseDialog(dialog_, steps) != 0; }
  void lockDestination(bool destination, bool chooser) override;
  void beginInstall() override;
  void endInstall() override;
  void reportInaccessibleFolder(const char* text) override;
  void showSummary(const char* text) override;
  void close() override { EndDialog(dialog_, 1); }

  void onInitDialog(HWND dialog);
  void onInstall();
  void onCancel();
  void onBrowse();
  bool hasComment() const { return steps_ != nullptr && steps_->hasComment(); }

 private:
  HWND dialog_ = nullptr;
  DialogScriptHost host_;
  StartSteps* steps_ = nullptr;
};

StartWindow& theStartWindow() {
  static StartWindow window;
  return window;
}

void StartWindow::showStartText(const char* text) {
  if (text != nullptr)
    ShowText(StartViewer(), UiState().instance, GetDlgItem(dialog_, IDC_START_TEXT), text);
}

void StartWindow::lockDestination(bool destination, bool chooser) {
  if (destination) EnableWindow(GetDlgItem(dialog_, IDC_START_DESTINATION), FALSE);
  if (chooser) EnableWindow(GetDlgItem(dialog_, IDC_START_BROWSE), FALSE);
}

// Disabled before anything runs: messages dispatched during the extraction must not start
// a second installation.
void StartWindow::beginInstall() {
  clearCommentArea(dialog_);
  UiState().extracting = true;
  setInstallControls(dialog_, FALSE);
}

void StartWindow::endInstall() {
  EnableWindow(GetDlgItem(dialog_, IDOK), TRUE);
  UiState().extracting = false;
}

// A message box is no message line: it is counted here.
void StartWindow::reportInaccessibleFolder(const char* text) {
  showErrorBox(dialog_, text);
  Process().errorMessageCount++;
  EndDialog(dialog_, 0);
}

void StartWindow::showSummary(const char* text) {
  UiState().finished = true;
  relabelInstallAsClose(dialog_);
  showErrorBox(dialog_, text);
}

// Silent runs start the installation themselves: before the dialog is ever shown (it stays
// hidden unless errors keep it open), or once it is visible.
void StartWindow::onInitDialog(HWND dialog) {
  FrontEndState& ui = UiState();
  dialog_ = dialog;
  host_ = DialogScriptHost(dialog);
  ui.mainWindow = dialog;
  showPictures(dialog);
  replaceCommentArea(dialog);
  showDestination(dialog);
  ui.messageWindowUsed = false;
  const StartNext next = steps_->open(*this);
  if (next == StartNext::kInstallAtOnce)
    SendMessageA(dialog, WM_COMMAND, IDOK, 0);
  else if (next == StartNext::kInstallOnceShown)
    PostMessageA(dialog, WM_COMMAND, IDOK, 0);
  if (ui.fatalStop) relabelInstallAsClose(dialog);
}

void StartWindow::onInstall() {
  FrontEndState& ui = UiState();
  char destination[kNameSize] = {};
  GetDlgItemTextA(dialog_, IDC_START_DESTINATION, destination, sizeof destination);
  if (ui.finished) {
    if (ui.fatalStop) Process().runState = kRunClosing;
    EndDialog(dialog_, 1);
    return;
  }
  if (ui.fatalStop) {
    Process().runState = kRunClosing;
    steps_->finish(*this);
    return;
  }
  steps_->install(*this, destination);
}

void StartWindow::onCancel() {
  if (steps_->cancel(UiState().extracting)) EndDialog(dialog_, 0);
}

void StartWindow::onBrowse() {
  char folder[kNameSize] = {};
  if (ChooseFolder(dialog_, LoadText(kTextSelectFolder), folder))
    SetDlgItemTextA(dialog_, IDC_START_DESTINATION, folder);
}

INT_PTR onCommand(StartWindow& window, int id) {
  switch (id) {
    case IDOK:
      window.onInstall();
      return TRUE;
    case IDCANCEL:
      window.onCancel();
      return TRUE;
    case IDC_START_BROWSE:
      window.onBrowse();
      return TRUE;
  }
  return FALSE;
}

INT_PTR CALLBACK startDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  DialogHook(dialog, message, wParam, lParam, "STARTDLG");
  switch (message) {
    case WM_INITDIALOG:
      theStartWindow().onInitDialog(dialog);
      return TRUE;
    case WM_COMMAND:
      return onCommand(theStartWindow(), LOWORD(wParam));
  }
  return FALSE;
}

void StartWindow::present(StartSteps& steps) {
  steps_ = &steps;
  DialogBoxParamA(UiState().instance, "STARTDLG", nullptr, startDialogProc, 0);
  UiState().mainWindow = nullptr;
}

}  // namespace

StartPresenter& CreateStartPresenter() {
  if (UnattendedRun()) return UnattendedPresenter();
  return theStartWindow();
}

void FinishStartDialogAfterFatalError() {
  FrontEndState& ui = UiState();
  ui.finished = true;
  if (ui.mainWindow) relabelInstallAsClose(ui.mainWindow);
  ui.extracting = false;
  ui.fatalStop = true;
  if (ui.mainWindow) {
    ShowWindow(ui.mainWindow, SW_SHOWNORMAL);
    focusClose(ui.mainWindow);
    // Nothing to read: the Install command closes the dialog at once.
    if (!theStartWindow().hasComment() && !ui.messageWindowUsed)
      SendMessageA(ui.mainWindow, WM_COMMAND, IDOK, 0);
    // Waits for the next message instead of spinning while the user reads.
    while (Process().runState != kRunClosing)
      if (!PumpOneWindowMessage()) WaitMessage();
  }
}
