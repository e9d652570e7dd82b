// ShowText with the plain-text view; the browser view will be tried first once it exists.
#include "ui/win32/CommentViewer.h"

#include <ole2.h>
#include <stdlib.h>

#include "ui/HtmlToPlainText.h"

CommentViewer& StartViewer() {
  static CommentViewer viewer;
  return viewer;
}

CommentViewer& LicenseViewer() {
  static CommentViewer viewer;
  return viewer;
}

void DestroyHostWindow(CommentViewer& viewer) {
  if (viewer.hostWindow) DestroyWindow(viewer.hostWindow);
  viewer.hostWindow = nullptr;
}

void ShowText(CommentViewer& viewer, HWND target, const char* text) {
  // The folder chooser's new-style dialog needs the object-embedding subsystem too.
  if (!viewer.oleInitialized) viewer.oleInitialized = SUCCEEDED(OleInitialize(nullptr));
  viewer.documentLoaded = false;
  DestroyHostWindow(viewer);
  ShowWindow(target, SW_SHOW);
  // Without memory the control keeps what it showed.
  if (char* shown = DisplayTextOf(text)) {
    SetWindowTextA(target, shown);
    free(shown);
  }
}

void DestroyViewer(CommentViewer& viewer) {
  DestroyHostWindow(viewer);
  if (viewer.oleInitialized) OleUninitialize();
  viewer.oleInitialized = false;
}
