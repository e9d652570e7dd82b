// The modal prompts of the run, each owned by the start dialog when it exists. The
// shared answer handling (remembered password, "to all" answers) is ui/Prompts.cpp's.
#pragma once

#include <windows.h>

#include "ui/UserInterface.h"

class StartSteps;

// "LICENSEDLG": 1 accepted (or nothing to accept), 0 declined. The text comes from
// steps.loadLicense once the dialog exists.
INT_PTR RunLicenseDialog(HWND owner, StartSteps& steps);
// "GETPASSWORD1": true on OK with at most 127 characters in password (kPasswordSize bytes).
bool RunPasswordDialog(HWND owner, const char* name, char* password);
// "ASKNEXTVOL": name (kNameSize bytes) may be edited or browsed; false on Cancel.
bool RunNextVolumeDialog(HWND owner, char* name);
// "REPLACEFILEDLG" for the existing file name; kReplaceNone when it cannot be shown.
ReplaceChoice RunReplaceDialog(HWND owner, const char* name, uint64_t newSize,
                               uint32_t newDosTime);
// "RENAMEDLG": true on OK with the new name (at most 79 characters) in name.
bool RunRenameDialog(HWND owner, char* name);

// The pointer a dialog was started with (DialogBoxParam's last argument).
template <typename T>
T* DialogData(HWND dialog) {
  return reinterpret_cast<T*>(GetWindowLongPtrA(dialog, DWLP_USER));
}
inline void SetDialogData(HWND dialog, LPARAM data) {
  SetWindowLongPtrA(dialog, DWLP_USER, data);
}
