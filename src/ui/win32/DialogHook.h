// The hook every dialog procedure calls first, with the dialog's resource name: the
// place where text overrides, dialog scaling and right-to-left layout apply.
#pragma once

#include <windows.h>

// Never consumes a message.
void DialogHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, const char* name);

// Reads the text-override block of the program file; run once before the first dialog.
void LoadTextOverrides(const char* moduleFileName);
