// The stand-in control's window while it is active in place: it shows the document as
// text in a child edit control, and takes the test's commands as WM_COPYDATA (sent by
// vok-driver's "browser" step), each a line of text:
//   navigate URL    the user clicks a link to URL
//   newwindow URL   the page asks for a new window on URL
// A right click (WM_CONTEXTMENU) asks the site whether it shows the menu itself.
// The answer is 1 when the module's host told the control to cancel, 0 when it let the
// navigation or the window go ahead, 2 for a command the stand-in does not know.
#pragma once

#include <windows.h>

class StandInControl;

extern const char kStandInClassName[];

// Posted by a navigation the control goes ahead with; the page completes when the host's
// message loop dispatches it.
const UINT kCompleteNavigation = WM_APP + 1;

HWND CreateStandInWindow(StandInControl* control, HWND parent, const RECT& position);

// The child window that shows the document.
HWND StandInView(HWND window);

// The library's module (for the window class).
void SetStandInModule(HINSTANCE module);
