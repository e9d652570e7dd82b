// ShowText: the browser first, the plain-text view when the browser cannot show the text.
#include "ui/win32/CommentViewer.h"

#include <ole2.h>
#include <stdlib.h>
#include <string.h>

#include "ui/HtmlDocument.h"
#include "ui/HtmlToPlainText.h"
#include "ui/win32/BrowserHost.h"
#include "ui/win32/UiComponents.h"

namespace {

// The browser of Windows 95 (build numbers below 1998) reads no UTF-8: the document
// keeps the ANSI text and declares no charset.
bool browserReadsUtf8() {
  const OSVERSIONINFOA& info = SystemVersion();
  return !(info.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS && (info.dwBuildNumber & 0xFFFF) < 1998);
}

void navigateToBlankPage(IWebBrowser2* browser) {
  BSTR blank = SysAllocString(L"about:blank");
  if (blank == nullptr) return;
  browser->Navigate(blank, nullptr, nullptr, nullptr, nullptr);
  SysFreeString(blank);
}

// A stream over a copy of the document, positioned at its start; null when memory is short.
IStream* streamOf(const HtmlDocumentBytes& document) {
  IStream* stream = nullptr;
  if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &stream))) return nullptr;
  ULONG written = 0;
  const LARGE_INTEGER start = {};
  if (FAILED(stream->Write(document.data, static_cast<ULONG>(document.size), &written)) ||
      written != document.size || FAILED(stream->Seek(start, STREAM_SEEK_SET, nullptr))) {
    stream->Release();
    return nullptr;
  }
  return stream;
}

void createHostWindow(CommentViewer& viewer, HWND target) {
  RECT area;
  GetWindowRect(target, &area);
  MapWindowPoints(nullptr, GetParent(target), reinterpret_cast<POINT*>(&area), 2);
  HWND window = CreateWindowExA(0, kHostClassName, "", WS_CHILD, area.left + 1, area.top,
                                area.right - area.left - 2, area.bottom - area.top,
                                GetParent(target), nullptr, viewer.instance, &viewer);
  if (window == nullptr) return;
  viewer.hostWindow = window;
  ShowWindow(window, SW_SHOW);
  UpdateWindow(window);
}

// Without memory the control keeps what it showed.
void showPlainText(HWND target, const char* text) {
  char* shown = DisplayTextOf(text);
  if (shown == nullptr) return;
  SetWindowTextA(target, shown);
  free(shown);
  // A dialog selects the whole text of the control that gets the focus; a text to read
  // starts unselected, with the caret at its start.
  SendMessageA(target, EM_SETSEL, 0, 0);
}

}  // namespace

CommentViewer& StartViewer() {
  static CommentViewer viewer;
  return viewer;
}

CommentViewer& LicenseViewer() {
  static CommentViewer viewer;
  return viewer;
}

void DestroyHostWindow(CommentViewer& viewer) {
  if (viewer.hostWindow) DestroyWindow(viewer.hostWindow);  // its tear-down clears the handle
  viewer.hostWindow = nullptr;
}

void LoadHtmlDocument(CommentViewer& viewer, const char* text) {
  if (viewer.browser == nullptr || text == nullptr) return;
  navigateToBlankPage(viewer.browser);
  HtmlDocumentBytes document;
  if (!BuildHtmlDocument(text, browserReadsUtf8(), &document)) return;
  IStream* stream = streamOf(document);
  free(document.data);
  if (stream == nullptr) return;
  viewer.documentLoaded = LoadDocumentStream(viewer.browser, stream);
  stream->Release();
}

void ShowText(CommentViewer& viewer, HINSTANCE instance, HWND target, const char* text) {
  // The folder chooser's new-style dialog needs the object-embedding subsystem too.
  if (!viewer.oleInitialized) viewer.oleInitialized = SUCCEEDED(OleInitialize(nullptr));
  viewer.documentLoaded = false;
  ShowWindow(target, SW_HIDE);
  RegisterHostClass(instance);
  viewer.instance = instance;
  viewer.viewerText = text;
  DestroyHostWindow(viewer);
  createHostWindow(viewer, target);
  if (!viewer.documentLoaded) {
    DestroyHostWindow(viewer);
    ShowWindow(target, SW_SHOW);
    showPlainText(target, text);
  }
  viewer.viewerText = nullptr;  // the caller's text is not kept beyond this call
}

void DestroyViewer(CommentViewer& viewer) {
  DestroyHostWindow(viewer);
  if (viewer.oleInitialized) OleUninitialize();
  viewer.oleInitialized = false;
}
