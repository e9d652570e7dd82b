// The start dialog: the opening steps (comment pass, script phases, help text, licence),
// the Install command that runs the installation, Cancel, Browse, and the "Close" state
// after errors.
#include "ui/win32/StartDialog.h"

#include <windows.h>
#include <commctrl.h>
#include <richedit.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "run/Entry.h"
#include "run/ExitStatus.h"
#include "run/RunState.h"
#include "script/SfxSettings.h"
#include "ui/Text.h"
#include "ui/win32/CommentViewer.h"
#include "ui/win32/DialogHook.h"
#include "ui/win32/FolderChooser.h"
#include "ui/win32/FrontEndState.h"
#include "ui/win32/MessagePump.h"
#include "ui/win32/PromptDialogs.h"
#include "ui/win32/ResourceIds.h"
#include "ui/win32/ScriptPhases.h"
#include "ui/win32/UiComponents.h"

namespace {

constexpr DWORD kRichEditStyle = 0x50A10844;  // child, visible, vertical scroll bar, border,
                                              // tab stop, read-only, auto vertical scroll,
                                              // multi-line
constexpr LPARAM kMessageTextLimit = 4194304;

void relabelInstallAsClose(HWND dialog) { SetDlgItemTextA(dialog, IDOK, LoadText(kTextClose)); }

void showErrorBox(HWND owner, const char* text) {
  MessageBoxA(owner, text, LoadText(kTextError), MB_OK | MB_ICONEXCLAMATION);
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
  if (ui.sidePicture)
    SendDlgItemMessageA(dialog, IDC_START_PICTURE, STM_SETIMAGE, IMAGE_BITMAP,
                        reinterpret_cast<LPARAM>(ui.sidePicture));
}

void showDestination(HWND dialog) {
  char folder[kNameSize] = {};
  GetCurrentDirectoryA(sizeof folder, folder);
  HWND field = GetDlgItem(dialog, IDC_START_DESTINATION);
  SetWindowTextA(field, folder);
  EnableAutoComplete(field);
}

// The built-in help text: texts 150 to 155, each after one blank.
void showHelpText(HWND dialog) {
  char help[6 * 256 + 8] = {};
  for (int id = kTextHelpFirst; id <= kTextHelpLast; ++id) {
    const size_t used = strlen(help);
    snprintf(help + used, sizeof help - used, " %s", LoadText(id));
  }
  if (SfxSettings().silentLevel == 0)
    ShowText(StartViewer(), GetDlgItem(dialog, IDC_START_TEXT), help);
}

// The script's own dialog phase and licence. False when the user declined the licence
// (the dialog has been ended).
bool runScriptOpening(HWND dialog) {
  SfxSettingsData& settings = SfxSettings();
  RunDialogScriptPhase(dialog, kPhaseDialog);
  if (settings.dialogText) {
    if (settings.silentLevel == 0)
      ShowText(StartViewer(), GetDlgItem(dialog, IDC_START_TEXT), settings.dialogText);
    free(settings.dialogText);
    settings.dialogText = nullptr;
  }
  if (settings.silentLevel != 1 && RunLicenseDialog(dialog) == 0) {
    Process().runState = kRunCancelled;
    EndDialog(dialog, 1);
    return false;
  }
  RunDialogScriptPhase(dialog, kPhaseTempFolder);
  return true;
}

void lockDestination(HWND dialog) {
  const SfxSettingsData& settings = SfxSettings();
  if (settings.silentLevel == 2) EnableWindow(GetDlgItem(dialog, IDC_START_DESTINATION), FALSE);
  if (settings.tempMode) {
    EnableWindow(GetDlgItem(dialog, IDC_START_BROWSE), FALSE);
    EnableWindow(GetDlgItem(dialog, IDC_START_DESTINATION), FALSE);
  }
}

// Silent runs start the installation themselves: level 1 before the dialog is ever
// shown (it stays hidden unless errors keep it open), level 2 once it is visible.
void startSilentInstall(HWND dialog) {
  const int32_t level = SfxSettings().silentLevel;
  if (level == 0 || Process().runState != kRunActive) return;
  if (level == 1)
    SendMessageA(dialog, WM_COMMAND, IDOK, 0);
  else
    PostMessageA(dialog, WM_COMMAND, IDOK, 0);
}

INT_PTR onInitDialog(HWND dialog) {
  FrontEndState& ui = UiState();
  ui.mainWindow = dialog;
  showPictures(dialog);
  replaceCommentArea(dialog);
  showDestination(dialog);
  ui.messageWindowUsed = false;

  ArchiveComment& comment = Comment();
  ReadArchiveComment(Process().moduleFileName, &comment.text, &comment.length);
  RunDialogScriptPhase(dialog, kPhasePrescan);
  if (!ui.messageWindowUsed) showHelpText(dialog);
  if (comment.length > 0 && !runScriptOpening(dialog)) return TRUE;
  lockDestination(dialog);
  startSilentInstall(dialog);
  if (ui.fatalStop) relabelInstallAsClose(dialog);
  return TRUE;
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

// The destination could not be created or entered: nothing is extracted.
void reportInaccessibleFolder(HWND dialog, const char* destination) {
  char text[kNameSize + 300];
  snprintf(text, sizeof text, "\"%s\"\n%s", destination, LoadText(kTextFolderNotAccessible));
  showErrorBox(dialog, text);
  Process().errorMessageCount++;
  EndDialog(dialog, 0);
}

// Errors keep the dialog open with "Close" and a summary chosen by the exit code.
void endOrShowSummary(HWND dialog) {
  FrontEndState& ui = UiState();
  if (Process().errorMessageCount <= 0) {
    EndDialog(dialog, 1);
    return;
  }
  ui.finished = true;
  relabelInstallAsClose(dialog);
  const int32_t code = ExitStatus().code;
  const int textId = code == ExitCreateFailed ? kTextCannotCreateSummary
                     : code == ExitBadData    ? kTextCorruptSummary
                                              : kTextErrorsSummary;
  showErrorBox(dialog, LoadText(textId));
}

void onInstall(HWND dialog) {
  FrontEndState& ui = UiState();
  char destination[kNameSize] = {};
  GetDlgItemTextA(dialog, IDC_START_DESTINATION, destination, sizeof destination);
  if (ui.finished) {
    if (ui.fatalStop) Process().runState = kRunClosing;
    EndDialog(dialog, 1);
    return;
  }
  if (ui.fatalStop) {
    Process().runState = kRunClosing;
    endOrShowSummary(dialog);
    return;
  }
  clearCommentArea(dialog);
  // Disabled before anything runs: messages dispatched during the extraction must not
  // start a second installation.
  ui.extracting = true;
  setInstallControls(dialog, FALSE);
  const bool entered = RunDialogInstall(dialog, destination);
  EnableWindow(GetDlgItem(dialog, IDOK), TRUE);
  ui.extracting = false;
  if (!entered) {
    reportInaccessibleFolder(dialog, destination);
    return;
  }
  endOrShowSummary(dialog);
}

// While extracting, Cancel only asks the extraction to stop; once error lines are shown
// the dialog stays so that they can be read.
void onCancel(HWND dialog) {
  const FrontEndState& ui = UiState();
  if (ui.extracting) Process().runState = kRunCancelled;
  if (!ui.extracting || Process().errorMessageCount == 0) {
    Process().runState = kRunClosing;
    EndDialog(dialog, 0);
  }
}

void onBrowse(HWND dialog) {
  char folder[kNameSize] = {};
  if (ChooseFolder(dialog, LoadText(kTextSelectFolder), folder))
    SetDlgItemTextA(dialog, IDC_START_DESTINATION, folder);
}

INT_PTR onCommand(HWND dialog, int id) {
  switch (id) {
    case IDOK:
      onInstall(dialog);
      return TRUE;
    case IDCANCEL:
      onCancel(dialog);
      return TRUE;
    case IDC_START_BROWSE:
      onBrowse(dialog);
      return TRUE;
  }
  return FALSE;
}

INT_PTR CALLBACK startDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  DialogHook(dialog, message, wParam, lParam, "STARTDLG");
  switch (message) {
    case WM_INITDIALOG:
      return onInitDialog(dialog);
    case WM_COMMAND:
      return onCommand(dialog, LOWORD(wParam));
  }
  return FALSE;
}

}  // namespace

void RunStartDialog() {
  DialogBoxParamA(UiState().instance, "STARTDLG", nullptr, startDialogProc, 0);
  UiState().mainWindow = nullptr;
}

void FinishStartDialogAfterFatalError() {
  FrontEndState& ui = UiState();
  ui.finished = true;
  if (ui.mainWindow) relabelInstallAsClose(ui.mainWindow);
  ui.extracting = false;
  ui.fatalStop = true;
  if (ui.mainWindow) {
    ShowWindow(ui.mainWindow, SW_SHOWNORMAL);
    // Nothing to read: the Install command closes the dialog at once.
    if (Comment().length == 0 && !ui.messageWindowUsed)
      SendMessageA(ui.mainWindow, WM_COMMAND, IDOK, 0);
    // Waits for the next message instead of spinning while the user reads.
    while (Process().runState != kRunClosing)
      if (!PumpOneWindowMessage()) WaitMessage();
  }
}
