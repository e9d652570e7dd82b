// "LICENSEDLG": the licence the script asks the user to accept before anything happens.
#include <windows.h>
#include <richedit.h>

#include "script/StartPresenter.h"
#include "ui/win32/CommentViewer.h"
#include "ui/win32/DialogHook.h"
#include "ui/win32/DialogScriptHost.h"
#include "ui/win32/FrontEndState.h"
#include "ui/win32/PromptDialogs.h"
#include "ui/win32/ResourceIds.h"
#include "ui/win32/SidePicture.h"

namespace {

constexpr LPARAM kLicenseTextLimit = 65536;

INT_PTR onInitDialog(HWND dialog, StartSteps& steps) {
  ShowSidePicture(dialog, IDC_LICENSE_PICTURE);
  // Rich edit requests; the template's plain edit control ignores them.
  SendDlgItemMessageA(dialog, IDC_LICENSE_TEXT, EM_EXLIMITTEXT, 0, kLicenseTextLimit);
  SendDlgItemMessageA(dialog, IDC_LICENSE_TEXT, EM_SETBKGNDCOLOR, 0, GetSysColor(COLOR_BTNFACE));
  DialogScriptHost host(dialog);
  const char* license = steps.loadLicense(host);
  if (license == nullptr) {
    EndDialog(dialog, 1);  // nothing to accept: the dialog is never seen
    return TRUE;
  }
  HWND text = GetDlgItem(dialog, IDC_LICENSE_TEXT);
  ShowText(LicenseViewer(), UiState().instance, text, license);
  // Hidden: the browser shows it (the dialog itself is not visible yet).
  if ((GetWindowLongA(text, GWL_STYLE) & WS_VISIBLE) == 0) return TRUE;
  // The dialog would give the text the focus with all of it selected: the licence is to
  // be read, so the focus comes with the caret at its start instead.
  SetFocus(text);
  SendMessageA(text, EM_SETSEL, 0, 0);
  return FALSE;
}

INT_PTR onCommand(HWND dialog, int id) {
  if (id != IDOK && id != IDCANCEL) return FALSE;
  EndDialog(dialog, id == IDOK ? 1 : 0);
  return TRUE;
}

INT_PTR CALLBACK licenseProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  DialogHook(dialog, message, wParam, lParam, "LICENSEDLG");
  switch (message) {
    case WM_INITDIALOG:
      return onInitDialog(dialog, *reinterpret_cast<StartSteps*>(lParam));
    case WM_COMMAND:
      return onCommand(dialog, LOWORD(wParam));
  }
  return FALSE;
}

}  // namespace

INT_PTR RunLicenseDialog(HWND owner, StartSteps& steps) {
  return DialogBoxParamA(UiState().instance, "LICENSEDLG", owner, licenseProc,
                         reinterpret_cast<LPARAM>(&steps));
}
