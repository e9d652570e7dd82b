// ShowText and the host window where the browser control cannot be had (these tests run
// with Wine's browser control left out): the text lands in the dialog's own control, and
// the host window sets up and tears down its site without leaving anything behind.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "ui/win32/BrowserHost.h"
#include "ui/win32/BrowserSite.h"
#include "ui/win32/CommentViewer.h"

namespace {

// A hidden parent with an edit control, as in the dialogs.
struct Area {
  HWND parent = nullptr;
  HWND edit = nullptr;
  Area() {
    parent = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr,
                             GetModuleHandleA(nullptr), nullptr);
    edit = CreateWindowExA(0, "EDIT", "old", WS_CHILD | ES_MULTILINE, 10, 10, 200, 100, parent,
                           nullptr, GetModuleHandleA(nullptr), nullptr);
  }
  ~Area() { DestroyWindow(parent); }
  std::string text() const {
    char buffer[1024] = {};
    GetWindowTextA(edit, buffer, sizeof buffer);
    return buffer;
  }
};

TEST(CommentViewer, WithoutTheBrowserTextsAreShownReadableInTheControl) {
  struct Case {
    const char* text;
    const char* shown;
  } cases[] = {
      {"<p>One &amp; two</p><ul><li>a</li><li>b</li></ul>", "One & two\r\n\r\n- a\r\n- b\r\n"},
      // Plain text is shown as written: its blanks and line breaks stay.
      {"plain  text", "plain  text"},
  };
  Area area;
  ASSERT_NE(area.edit, nullptr);
  CommentViewer viewer;
  for (const Case& c : cases) {
    ShowText(viewer, GetModuleHandleA(nullptr), area.edit, c.text);
    EXPECT_EQ(area.text(), c.shown);
    EXPECT_NE(GetWindowLongA(area.edit, GWL_STYLE) & WS_VISIBLE, 0) << "the control shows it";
    EXPECT_EQ(viewer.hostWindow, nullptr);
    EXPECT_EQ(viewer.site, nullptr);
    EXPECT_FALSE(viewer.documentLoaded);
    EXPECT_EQ(viewer.viewerText, nullptr) << "the caller's text is not kept";
  }
  EXPECT_EQ(FindWindowExA(area.parent, nullptr, kHostClassName, nullptr), nullptr);
  DestroyViewer(viewer);
  EXPECT_FALSE(viewer.oleInitialized);
}

TEST(CommentViewer, HostWindowSizesItsSiteAndFreesItWhenItsParentGoes) {
  RegisterHostClass(GetModuleHandleA(nullptr));
  Area area;
  CommentViewer viewer;
  viewer.viewerText = "<p>x</p>";
  HWND host = CreateWindowExA(0, kHostClassName, "", WS_CHILD, 0, 0, 50, 40, area.parent,
                              nullptr, GetModuleHandleA(nullptr), &viewer);
  ASSERT_NE(host, nullptr);
  EXPECT_EQ(viewer.hostWindow, host);
  ASSERT_NE(viewer.site, nullptr);
  EXPECT_EQ(viewer.site->control(), nullptr) << "no browser control here";
  EXPECT_FALSE(viewer.documentLoaded);

  MoveWindow(host, 0, 0, 120, 80, FALSE);
  const RECT& rect = viewer.site->rect();
  EXPECT_EQ(rect.left, 0);
  EXPECT_EQ(rect.top, 0);
  EXPECT_EQ(rect.right, 120);
  EXPECT_EQ(rect.bottom, 80);

  DestroyWindow(area.parent);  // the dialog goes, and its children with it
  area.parent = nullptr;
  EXPECT_EQ(viewer.site, nullptr);
  EXPECT_EQ(viewer.hostWindow, nullptr) << "no stale handle to destroy later";
}

}  // namespace
