// The per-dialog hook: right-to-left layout before the dialog is laid out, translated
// texts and the per-dialog scale when it opens.
#include "ui/win32/DialogHook.h"

#include "ui/TextOverrides.h"

namespace {

constexpr int kMaxChildren = 512;
constexpr int kDialogTextSize = 1024;

int widthOf(const RECT& r) { return r.right - r.left; }
int heightOf(const RECT& r) { return r.bottom - r.top; }

void translateWindowText(HWND window, const char* name) {
  char text[kDialogTextSize];
  if (GetWindowTextA(window, text, sizeof text) <= 0) return;
  TranslateText(text, text, sizeof text, name, kKindDialog);
  SetWindowTextA(window, text);
}

struct DialogFrame {
  RECT window;
  int borderWidth;
  int borderHeight;
  bool mirrored;  // right-to-left: client x runs from the right edge
};

DialogFrame measure(HWND dialog) {
  DialogFrame f;
  RECT client;
  GetWindowRect(dialog, &f.window);
  GetClientRect(dialog, &client);
  f.borderWidth = widthOf(f.window) + 1 - widthOf(client);
  f.borderHeight = heightOf(f.window) + 1 - heightOf(client);
  f.mirrored = (GetWindowLongA(dialog, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) != 0;
  return f;
}

void placeChild(HWND child, const DialogFrame& f, DialogScale scale) {
  RECT r;
  GetWindowRect(child, &r);
  // Screen coordinates run left to right even in a mirrored dialog, whose client x is
  // measured from its right edge; measuring from that edge keeps the mirrored places.
  const int fromEdge = f.mirrored ? f.window.right - r.right : r.left - f.window.left;
  const int x = (fromEdge - f.borderWidth / 2) * scale.width / 100;
  const int y = (r.top - f.window.top - f.borderHeight) * scale.height / 100;
  const int w = (widthOf(r) + 1) * scale.width / 100;
  const int h = (heightOf(r) + 1) * scale.height / 100;
  MoveWindow(child, x, y, w, h, TRUE);
}

void resizeDialog(HWND dialog, const DialogFrame& f, DialogScale scale) {
  RECT client;
  GetClientRect(dialog, &client);
  SetWindowPos(dialog, nullptr, 0, 0, widthOf(client) * scale.width / 100 + f.borderWidth,
               heightOf(client) * scale.height / 100 + f.borderHeight,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

void LocalizeDialog(HWND dialog, const char* name) {
  const DialogScale scale = DialogScaleOf(name);
  DialogFrame frame = measure(dialog);
  if (scale.applies()) resizeDialog(dialog, frame, scale);
  translateWindowText(dialog, name);
  frame.borderHeight -= GetSystemMetrics(SM_CYDLGFRAME);
  HWND first = GetWindow(dialog, GW_CHILD);
  HWND child = first;
  for (int n = 0; child != nullptr && n < kMaxChildren; n++) {
    translateWindowText(child, name);
    if (scale.applies()) placeChild(child, frame, scale);
    child = GetWindow(child, GW_HWNDNEXT);
    if (child == first) break;
  }
}

void DialogHook(HWND dialog, UINT message, WPARAM, LPARAM, const char* name) {
  if (message == WM_SETFONT && Overrides().rightToLeft) {
    const LONG style = GetWindowLongA(dialog, GWL_EXSTYLE);
    SetWindowLongA(dialog, GWL_EXSTYLE, style | WS_EX_LAYOUTRTL);
  } else if (message == WM_INITDIALOG && name != nullptr) {
    LocalizeDialog(dialog, name);
  }
}

int ShowMessageBox(HWND owner, const char* text, const char* caption, UINT type) {
  if (Overrides().rightToLeft) type |= MB_RTLREADING | MB_RIGHT;
  return MessageBoxA(owner, text, caption, type);
}

void LoadDialogTexts(const char* moduleFileName) {
  LoadTextOverrides(moduleFileName);
  if (FindResourceA(GetModuleHandleA(nullptr), "RTL", MAKEINTRESOURCEA(5)) != nullptr)
    Overrides().rightToLeft = true;
}
