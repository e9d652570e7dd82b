#include "ui/win32/EditDialog.h"

#include "ui/win32/DialogHook.h"
#include "ui/win32/FrontEndState.h"
#include "ui/win32/PromptDialogs.h"

namespace {

INT_PTR onInitDialog(HWND dialog, LPARAM data) {
  SetDialogData(dialog, data);
  const EditDialog& request = *reinterpret_cast<EditDialog*>(data);
  if (request.labelId != 0) SetDlgItemTextA(dialog, request.labelId, request.label);
  if (request.prefill) SetDlgItemTextA(dialog, request.fieldId, request.text);
  // The field one types into takes the focus (with its text selected), not the first
  // control in the tab order: a read-only name or a Browse button.
  SendMessageA(dialog, WM_NEXTDLGCTL,
               reinterpret_cast<WPARAM>(GetDlgItem(dialog, request.fieldId)), TRUE);
  return FALSE;
}

INT_PTR onCommand(HWND dialog, int id) {
  EditDialog& request = *DialogData<EditDialog>(dialog);
  if (id == IDOK) {
    GetDlgItemTextA(dialog, request.fieldId, request.text, static_cast<int>(request.capacity));
    EndDialog(dialog, 1);
    return TRUE;
  }
  if (id == IDCANCEL) {
    EndDialog(dialog, 0);
    return TRUE;
  }
  if (id != 0 && id == request.extraButtonId) {
    request.onExtraButton(dialog, request);
    return TRUE;
  }
  return FALSE;
}

INT_PTR CALLBACK editDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // WM_INITDIALOG carries the request and attaches it; messages before it have none.
  const EditDialog* request = message == WM_INITDIALOG
                                  ? reinterpret_cast<const EditDialog*>(lParam)
                                  : DialogData<EditDialog>(dialog);
  DialogHook(dialog, message, wParam, lParam, request ? request->resourceName : nullptr);
  switch (message) {
    case WM_INITDIALOG:
      return onInitDialog(dialog, lParam);
    case WM_COMMAND:
      return request != nullptr ? onCommand(dialog, LOWORD(wParam)) : FALSE;
  }
  return FALSE;
}

}  // namespace

bool RunEditDialog(HWND owner, EditDialog& request) {
  return DialogBoxParamA(UiState().instance, request.resourceName, owner, editDialogProc,
                         reinterpret_cast<LPARAM>(&request)) == 1;
}
