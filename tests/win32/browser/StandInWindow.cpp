// The stand-in control's window (the header lists the commands it takes).
#include "StandInWindow.h"

#include <cstring>
#include <string>

#include "CallLog.h"
#include "StandInControl.h"

const char kStandInClassName[] = "VokStandInBrowser";

namespace {

const int kViewId = 1;
HINSTANCE standInModule = nullptr;

StandInControl* controlOf(HWND window) {
  return reinterpret_cast<StandInControl*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

std::wstring wide(const std::string& text) {
  const int n = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
  if (n <= 0) return std::wstring();
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, &out[0], n);
  out.resize(static_cast<size_t>(n - 1));
  return out;
}

LRESULT command(StandInControl* control, const COPYDATASTRUCT* data) {
  if (data == nullptr || data->lpData == nullptr) return 2;
  const std::string line(static_cast<const char*>(data->lpData), data->cbData);
  const std::string text = line.substr(0, line.find('\0'));
  const size_t blank = text.find(' ');
  const std::string verb = text.substr(0, blank);
  const std::wstring url = blank == std::string::npos ? std::wstring() : wide(text.substr(blank + 1));
  LogCall(control->Number(), "test command: %s", text.c_str());
  if (verb == "navigate") return control->UserNavigates(url.c_str()) ? 1 : 0;
  if (verb == "newwindow") return control->PageOpensWindow(url.c_str()) ? 1 : 0;
  return 2;
}

HWND createView(HWND window) {
  RECT client;
  GetClientRect(window, &client);
  HWND view = CreateWindowExW(0, L"EDIT", L"",
                              WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_READONLY |
                                  ES_AUTOVSCROLL,
                              0, 0, client.right, client.bottom, window,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(kViewId)),
                              standInModule, nullptr);
  SendMessageW(view, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
  return view;
}

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const CREATESTRUCTW* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  StandInControl* control = controlOf(window);
  switch (message) {
    case WM_CREATE:
      createView(window);
      return 0;
    case WM_SIZE:
      MoveWindow(GetDlgItem(window, kViewId), 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
      return 0;
    case WM_COPYDATA:
      return control != nullptr ? command(control, reinterpret_cast<const COPYDATASTRUCT*>(lParam)) : 2;
    case WM_CONTEXTMENU:
      if (control != nullptr) control->ContextMenu();
      return 0;
    case kCompleteNavigation:
      if (control != nullptr) control->CompleteNavigation();
      return 0;
    case WM_DESTROY:
      if (control != nullptr) control->WindowGone();
      SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

void registerClass() {
  WNDCLASSW windowClass = {};
  windowClass.lpfnWndProc = windowProc;
  windowClass.hInstance = standInModule;
  windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
  windowClass.lpszClassName = L"VokStandInBrowser";
  RegisterClassW(&windowClass);  // a repeated registration simply fails
}

}  // namespace

void SetStandInModule(HINSTANCE module) { standInModule = module; }

HWND CreateStandInWindow(StandInControl* control, HWND parent, const RECT& position) {
  registerClass();
  return CreateWindowExW(0, L"VokStandInBrowser", L"stand-in browser", WS_CHILD | WS_CLIPCHILDREN,
                         position.left, position.top, position.right - position.left,
                         position.bottom - position.top, parent, nullptr, standInModule, control);
}

HWND StandInView(HWND window) { return window != nullptr ? GetDlgItem(window, kViewId) : nullptr; }
