// The folder browser of the start dialog and file-system autocompletion of its field.
#pragma once

#include <windows.h>

// Shows the shell's folder browser; true with the chosen folder in path (1024 bytes).
bool ChooseFolder(HWND owner, const char* title, char* path);

// Shell autocompletion of file-system names for an edit control or a combo box's edit.
void EnableAutoComplete(HWND window);
