// The viewer of the start dialog's comment area and of the licence text. Texts are shown
// as plain text in the dialog's own control, HTML made readable; the browser view will
// show them in a host window over that control.
#pragma once

#include <windows.h>

struct CommentViewer {
  HWND hostWindow = nullptr;    // the browser's host window while it shows a text
  bool oleInitialized = false;  // this viewer called OleInitialize
  bool documentLoaded = false;  // the browser accepted the current text
};

CommentViewer& StartViewer();
CommentViewer& LicenseViewer();

// Shows text in target (an edit or rich edit control). The caller keeps the text.
void ShowText(CommentViewer& viewer, HWND target, const char* text);

// Removes the host window, if any (the message window takes the area over).
void DestroyHostWindow(CommentViewer& viewer);

// Ends what a viewer set up; run at exit.
void DestroyViewer(CommentViewer& viewer);
