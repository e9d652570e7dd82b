// "GETPASSWORD1": the password prompt.
#include <windows.h>
#include <string.h>

#include "base/Types.h"
#include "ui/win32/DialogHook.h"
#include "ui/win32/FrontEndState.h"
#include "ui/win32/PromptDialogs.h"
#include "ui/win32/ResourceIds.h"

namespace {

struct PasswordRequest {
  const char* name;
  char* password;
};

INT_PTR onInitDialog(HWND dialog, LPARAM data) {
  SetDialogData(dialog, data);
  SetDlgItemTextA(dialog, IDC_PASSWORD_NAME, reinterpret_cast<PasswordRequest*>(data)->name);
  return TRUE;
}

INT_PTR onCommand(HWND dialog, int id) {
  if (id == IDOK) {
    char* password = DialogData<PasswordRequest>(dialog)->password;
    GetDlgItemTextA(dialog, IDC_PASSWORD_FIELD, password, kPasswordSize);
    EndDialog(dialog, 1);
    return TRUE;
  }
  if (id == IDCANCEL) {
    EndDialog(dialog, 0);
    return TRUE;
  }
  return FALSE;
}

INT_PTR CALLBACK passwordProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  DialogHook(dialog, message, wParam, lParam, "GETPASSWORD1");
  switch (message) {
    case WM_INITDIALOG:
      return onInitDialog(dialog, lParam);
    case WM_COMMAND:
      return onCommand(dialog, LOWORD(wParam));
  }
  return FALSE;
}

}  // namespace

bool RunPasswordDialog(HWND owner, const char* name, char* password) {
  PasswordRequest request = {name, password};
  return DialogBoxParamA(UiState().instance, "GETPASSWORD1", owner, passwordProc,
                         reinterpret_cast<LPARAM>(&request)) == 1;
}
