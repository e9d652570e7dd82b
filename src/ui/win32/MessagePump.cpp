// Dispatching one pending message without waiting: keeps the start dialog alive while
// the extraction runs inside its Install command, and after a fatal error until it is
// closed.
#include "ui/win32/MessagePump.h"

#include "ui/win32/FrontEndState.h"

// The dialog's own message loop is not running meanwhile (it waits for the Install
// command to return), so its keyboard handling runs here: Tab and Shift+Tab move the
// focus, Esc is Cancel, Enter and Space press the focused or default button.
bool PumpOneWindowMessage() {
  MSG message;
  if (!PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE)) return false;
  if (GetMessageA(&message, nullptr, 0, 0) > 0) {
    HWND dialog = UiState().mainWindow;
    if (dialog == nullptr || !IsDialogMessageA(dialog, &message)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
  }
  return true;
}
