// The message boxes of a mirrored installer read from right to left, right-aligned; the
// others keep the type they were given. The box is caught as it opens (WM_INITDIALOG,
// whose parameter holds the box's settings) and closed by its own button.
#include <gtest/gtest.h>

#include <windows.h>

#include "ui/TextOverrides.h"
#include "ui/win32/DialogHook.h"

namespace {

UINT seenType = 0;
int initDialogs = 0;

LRESULT CALLBACK catchTheBox(int code, WPARAM wParam, LPARAM lParam) {
  const CWPSTRUCT* call = reinterpret_cast<const CWPSTRUCT*>(lParam);
  if (code == HC_ACTION && call->message == WM_INITDIALOG) {
    // MSGBOXPARAMSA and MSGBOXPARAMSW place the style alike.
    seenType = reinterpret_cast<const MSGBOXPARAMSA*>(call->lParam)->dwStyle;
    initDialogs++;
    const int button = (seenType & MB_TYPEMASK) == MB_YESNO ? IDNO : IDOK;
    PostMessageA(call->hwnd, WM_COMMAND, button, 0);
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST(MessageBoxes, MirroredDialogsGiveBoxesTheRightToLeftReadingOrder) {
  struct Case {
    bool rightToLeft;
    UINT type;
    UINT expected;
    int answer;
  } cases[] = {
      {false, MB_OK | MB_ICONEXCLAMATION, MB_OK | MB_ICONEXCLAMATION, IDOK},
      {true, MB_OK | MB_ICONEXCLAMATION, MB_OK | MB_ICONEXCLAMATION | MB_RTLREADING | MB_RIGHT, IDOK},
      {false, MB_YESNO | MB_ICONQUESTION, MB_YESNO | MB_ICONQUESTION, IDNO},
      {true, MB_YESNO | MB_ICONQUESTION, MB_YESNO | MB_ICONQUESTION | MB_RTLREADING | MB_RIGHT, IDNO},
  };
  HHOOK hook = SetWindowsHookExA(WH_CALLWNDPROC, catchTheBox, nullptr, GetCurrentThreadId());
  ASSERT_NE(hook, nullptr);
  const bool saved = Overrides().rightToLeft;
  for (const Case& c : cases) {
    Overrides().rightToLeft = c.rightToLeft;
    seenType = 0;
    initDialogs = 0;
    EXPECT_EQ(ShowMessageBox(nullptr, "text", "caption", c.type), c.answer);
    EXPECT_EQ(initDialogs, 1);
    const UINT flags = MB_TYPEMASK | MB_ICONMASK | MB_RTLREADING | MB_RIGHT;
    EXPECT_EQ(seenType & flags, c.expected) << "right to left: " << c.rightToLeft;
  }
  Overrides().rightToLeft = saved;
  UnhookWindowsHookEx(hook);
}

}  // namespace
