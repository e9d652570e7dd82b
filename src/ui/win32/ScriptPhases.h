// Where the dialogs hand over to the installer script: the points of a run at which the
// script acts, as the dialogs see them.
#pragma once

#include <windows.h>

enum DialogScriptPhase {
  kPhaseDialog = 0,
  kPhaseTempFolder = 1,
  kPhaseDelete = 2,
  kPhaseLicense = 3,
  kPhaseSetup = 4,
  kPhasePresetup = 5,
  kPhaseShortcuts = 6,
  kPhasePrescan = 7,
};

// Runs the script of the archive comment for one phase with window as the dialog the
// script may change (title, texts, end of the dialog). Nothing happens without a comment.
void RunDialogScriptPhase(HWND window, DialogScriptPhase phase);

// The Install command's work (destination, phases, extraction) with window as the
// script's dialog. False when the destination could not be entered.
bool RunDialogInstall(HWND window, const char* destination);

// After a fatal error in temporary mode: removes the temporary extraction folder.
void RemoveTempFolderAfterFatalError();
