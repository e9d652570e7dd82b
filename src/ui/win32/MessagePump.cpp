// Dispatching one pending message without waiting: keeps the start dialog alive while
// the extraction runs inside its Install command.
#include "ui/win32/MessagePump.h"

bool PumpOneWindowMessage() {
  MSG message;
  if (!PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE)) return false;
  if (GetMessageA(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return true;
}
