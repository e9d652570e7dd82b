// "RENAMEDLG": a new name for a file that already exists.
#include "ui/win32/DialogHook.h"
#include "ui/win32/FrontEndState.h"
#include "ui/win32/PromptDialogs.h"
#include "ui/win32/ResourceIds.h"

namespace {

constexpr int kNewNameSize = 80;  // at most 79 characters, as the file layer expects

INT_PTR onInitDialog(HWND dialog, LPARAM data) {
  SetDialogData(dialog, data);
  const char* name = reinterpret_cast<const char*>(data);
  SetDlgItemTextA(dialog, IDC_RENAME_OLD, name);
  SetDlgItemTextA(dialog, IDC_RENAME_NEW, name);
  return TRUE;
}

INT_PTR onCommand(HWND dialog, int id) {
  if (id == IDOK) {
    GetDlgItemTextA(dialog, IDC_RENAME_NEW, DialogData<char>(dialog), kNewNameSize);
    EndDialog(dialog, 1);
    return TRUE;
  }
  if (id == IDCANCEL) {
    EndDialog(dialog, 0);
    return TRUE;
  }
  return FALSE;
}

INT_PTR CALLBACK renameProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  DialogHook(dialog, message, wParam, lParam, "RENAMEDLG");
  switch (message) {
    case WM_INITDIALOG:
      return onInitDialog(dialog, lParam);
    case WM_COMMAND:
      return onCommand(dialog, LOWORD(wParam));
  }
  return FALSE;
}

}  // namespace

bool RunRenameDialog(HWND owner, char* name) {
  return DialogBoxParamA(UiState().instance, "RENAMEDLG", owner, renameProc,
                         reinterpret_cast<LPARAM>(name)) == 1;
}
