// The system libraries the dialogs need, and the system's version.
#pragma once

#include <windows.h>

// The rich edit libraries (kept until FreeUiComponents) and the common controls.
void InitUiComponents();
void FreeUiComponents();

// The system's version as GetVersionExA reports it, asked once; platform 0 when unknown.
const OSVERSIONINFOA& SystemVersion();
// The major version on the NT family, 0 on every other system.
int WindowsNtMajor();
