// The message window: control 103 of the start dialog, a rich edit control when the
// library was there (plain edit controls ignore the character formats).
#include "ui/win32/MessageWindow.h"

#include <windows.h>
#include <commctrl.h>
#include <richedit.h>

#include "ui/win32/CommentViewer.h"
#include "ui/win32/FrontEndState.h"
#include "ui/win32/ResourceIds.h"

namespace {

constexpr COLORREF kErrorColour = RGB(160, 0, 0);
constexpr LPARAM kFarEnd = 100000000;

void moveCaretToEnd(HWND control) { SendMessageA(control, EM_SETSEL, kFarEnd, kFarEnd); }

void replaceSelection(HWND control, const char* text) {
  SendMessageA(control, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text));
}

void setSelectionFormat(HWND control, CHARFORMATA* format) {
  SendMessageA(control, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(format));
}

// The first message turns the comment area into the message window.
void takeOverCommentArea(HWND control) {
  DestroyHostWindow(StartViewer());
  ShowWindow(control, SW_SHOW);
  SendMessageA(control, EM_SETSEL, 0, -1);
  replaceSelection(control, "");
  UiState().messageWindowUsed = true;
}

}  // namespace

void AppendMessage(bool isError, const char* text) {
  HWND window = UiState().mainWindow;
  if (window == nullptr) return;
  HWND control = GetDlgItem(window, IDC_START_TEXT);
  if (control == nullptr) return;
  if (!UiState().messageWindowUsed) takeOverCommentArea(control);
  moveCaretToEnd(control);

  CHARFORMATA format = {};
  format.cbSize = sizeof format;
  SendMessageA(control, EM_GETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&format));
  if (isError) {
    format.dwMask = CFM_BOLD | CFM_COLOR;
    format.dwEffects = CFE_BOLD;
    format.crTextColor = kErrorColour;
  } else {
    format.dwMask = CFM_BOLD;
  }
  setSelectionFormat(control, &format);
  replaceSelection(control, text);
  moveCaretToEnd(control);
  if (isError) {
    format.dwMask = CFM_BOLD | CFM_COLOR;
    format.dwEffects = CFE_AUTOCOLOR;
    setSelectionFormat(control, &format);
  }
  replaceSelection(control, "\r\n");
}

void SetProgressBar(int percent) {
  if (UiState().mainWindow == nullptr) return;
  SendDlgItemMessageA(UiState().mainWindow, IDC_START_PROGRESS, PBM_SETPOS, percent, 0);
}
