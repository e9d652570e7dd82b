// The side picture of the start and licence dialogs, drawn at the dialogs' DPI.
#pragma once

#include <windows.h>

// Puts the side picture into the static control id of dialog, stretched smoothly to the
// control's size in the template (its dialog units in this dialog's pixels), so that it
// fills its slot at every DPI. Nothing when the module has no picture.
void ShowSidePicture(HWND dialog, int id);
// Frees the stretched copy (at the front end's end).
void FreeSidePicture();
