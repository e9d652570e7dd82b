// "GETPASSWORD1": the password prompt.
#include "base/Types.h"
#include "ui/win32/EditDialog.h"
#include "ui/win32/PromptDialogs.h"
#include "ui/win32/ResourceIds.h"

bool RunPasswordDialog(HWND owner, const char* name, char* password) {
  EditDialog request = {"GETPASSWORD1"};
  request.labelId = IDC_PASSWORD_NAME;
  request.label = name;
  request.fieldId = IDC_PASSWORD_FIELD;
  request.text = password;
  request.capacity = kPasswordSize;
  request.prefill = false;
  return RunEditDialog(owner, request);
}
