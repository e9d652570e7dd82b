// The viewer of the start dialog's comment area and of the licence text. A text, HTML or
// plain, is shown through the embedded browser in a host window over the dialog's own
// text control wherever the browser can be embedded and accepts the document; otherwise
// the control shows it as plain text, HTML made readable.
#pragma once

#include <windows.h>
#include <exdisp.h>

class BrowserSite;
class NavigationGuard;

struct CommentViewer {
  HINSTANCE instance = nullptr;      // registers and creates the host window
  HWND hostWindow = nullptr;         // the browser's host window while it shows a text
  BrowserSite* site = nullptr;       // the browser's container site
  IWebBrowser2* browser = nullptr;   // the browser control
  NavigationGuard* guard = nullptr;  // keeps the browser on the document
  const char* viewerText = nullptr;  // the text being shown (the caller's)
  bool oleInitialized = false;       // this viewer called OleInitialize
  bool documentLoaded = false;       // the browser accepted the current text
};

CommentViewer& StartViewer();
CommentViewer& LicenseViewer();

// Shows text in target (an edit or rich edit control). The caller keeps the text and may
// release it when this returns.
void ShowText(CommentViewer& viewer, HINSTANCE instance, HWND target, const char* text);

// Navigates the browser to the blank page and loads text into it as a document; sets
// documentLoaded. Run by the host window while it is being created.
void LoadHtmlDocument(CommentViewer& viewer, const char* text);

// Removes the host window, if any (the message window takes the area over).
void DestroyHostWindow(CommentViewer& viewer);

// Ends what a viewer set up; run at exit.
void DestroyViewer(CommentViewer& viewer);
