// State the Windows front end shares between its dialogs: the module's resources and the
// start dialog's flags. One instance for the process, used from the UI thread only.
#pragma once

#include <windows.h>

struct FrontEndState {
  HINSTANCE instance = nullptr;
  HICON programIcon = nullptr;
  HBITMAP sidePicture = nullptr;
  // The start dialog while it exists: owner of the prompts, host of the message window
  // and the progress bar.
  HWND mainWindow = nullptr;
  bool messageWindowUsed = false;  // the comment area has become the message window
  bool extracting = false;         // Install is running the phases and the extraction
  bool finished = false;           // the run ended with errors; Install reads "Close"
  bool fatalStop = false;          // a fatal error ended the run
};

FrontEndState& UiState();
