// The per-dialog hook. Text overrides are not read yet, so every dialog keeps the texts,
// sizes and layout of its template; LocalizeDialog and the right-to-left switch go here.
#include "ui/win32/DialogHook.h"

void DialogHook(HWND, UINT, WPARAM, LPARAM, const char*) {}

void LoadTextOverrides(const char*) {}
