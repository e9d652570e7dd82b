// Loading of the system libraries the dialogs need, with the protection against planted
// libraries that a program started from a download folder must have.
#pragma once

#include <windows.h>

// Restricts the search path of libraries loaded by name to the system folder, where the
// system supports it. Call before anything loads a library.
void HardenLibraryLoading();

// Loads a library from the system folder by its full path; null when absent.
HMODULE LoadSystemLibrary(const char* name);

// The rich edit libraries (kept until FreeUiComponents) and the common controls.
void InitUiComponents();
void FreeUiComponents();

// The major version on the NT family, 0 on every other system.
int WindowsNtMajor();
