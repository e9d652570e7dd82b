// "RENAMEDLG": a new name for a file that already exists.
#include "ui/win32/EditDialog.h"
#include "ui/win32/PromptDialogs.h"
#include "ui/win32/ResourceIds.h"

namespace {

constexpr int kNewNameSize = 80;  // at most 79 characters, as the file layer expects

}  // namespace

bool RunRenameDialog(HWND owner, char* name) {
  EditDialog request = {"RENAMEDLG"};
  request.labelId = IDC_RENAME_OLD;
  request.label = name;
  request.fieldId = IDC_RENAME_NEW;
  request.text = name;
  request.capacity = kNewNameSize;
  return RunEditDialog(owner, request);
}
