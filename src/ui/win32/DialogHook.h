// The hook every dialog procedure calls first, with the dialog's resource name: the
// place where text overrides, dialog scaling and right-to-left layout apply.
#pragma once

#include <windows.h>

// Never consumes a message. name may be null for messages that come before the dialog
// knows it (only WM_INITDIALOG needs it).
void DialogHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, const char* name);

// Translates the dialog's title and control texts and applies its scale entry.
void LocalizeDialog(HWND dialog, const char* name);

// MessageBoxA with the dialogs' reading order: when they are mirrored, the box's texts
// read from right to left and stand at its right edge.
int ShowMessageBox(HWND owner, const char* text, const char* caption, UINT type);

// Reads the text-override block of the program file and takes the right-to-left
// decision (a dialog resource "RTL" in the module, or the block's "LTR" entry); run once
// before the first dialog.
void LoadDialogTexts(const char* moduleFileName);
