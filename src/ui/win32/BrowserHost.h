// The host window of the embedded browser: a child window placed over a dialog's text
// control, whose window procedure creates the browser control when the window is
// created, keeps it the size of the window and closes it when the window goes. The
// document is never loaded from a file or the network: the control goes offline and gets
// its document from memory, through a stream, after navigating to the blank page.
#pragma once

#include <windows.h>
#include <exdisp.h>
#include <objidl.h>

extern const char kHostClassName[];

// Registers the host window class for instance (a repeated registration simply fails).
void RegisterHostClass(HINSTANCE instance);

// Waits (dispatching window messages, at most 10 seconds) for the browser's document and
// loads it from stream; true when the document accepted it.
bool LoadDocumentStream(IWebBrowser2* browser, IStream* stream);
