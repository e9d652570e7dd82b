// The browser's host window (the header says what it does). Every step after creating
// the control works on whatever the control offers: a missing browser, class or
// interface makes the later steps find nothing, and ShowText falls back to plain text.
#include "ui/win32/BrowserHost.h"

#include <ole2.h>

#include "ui/win32/BrowserSite.h"
#include "ui/win32/CommentViewer.h"
#include "ui/win32/NavigationGuard.h"
#include "ui/win32/UiComponents.h"

const char kHostClassName[] = "VokHtmlClassName";

namespace {

constexpr DWORD kDocumentWaitMs = 10000;
constexpr UINT kHostClassStyle = CS_DBLCLKS | CS_OWNDC | CS_SAVEBITS;

CommentViewer* viewerOf(HWND window) {
  return reinterpret_cast<CommentViewer*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

template <typename Interface>
Interface* ask(IUnknown* object, REFIID iid) {
  void* found = nullptr;
  if (object == nullptr || FAILED(object->QueryInterface(iid, &found))) return nullptr;
  return static_cast<Interface*>(found);
}

IUnknown* createControl() {
  CLSID id;
  if (FAILED(CLSIDFromString(const_cast<LPOLESTR>(L"Shell.Explorer"), &id))) return nullptr;
  IUnknown* control = nullptr;
  if (FAILED(CoCreateInstance(id, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER,
                              IID_IUnknown, reinterpret_cast<void**>(&control))))
    return nullptr;
  return control;
}

void embed(BrowserSite* site) {
  IUnknown* control = site->control();
  if (IOleObject* object = ask<IOleObject>(control, IID_IOleObject)) {
    object->SetClientSite(site);
    object->Release();
  }
  if (IPersistStreamInit* persist = ask<IPersistStreamInit>(control, IID_IPersistStreamInit)) {
    persist->InitNew();
    persist->Release();
  }
}

void doVerbs(BrowserSite* site, HWND window, const LONG* verbs, int count) {
  IOleObject* object = ask<IOleObject>(site->control(), IID_IOleObject);
  if (object == nullptr) return;
  RECT rect = site->rect();
  for (int i = 0; i < count; i++) object->DoVerb(verbs[i], nullptr, site, 0, window, &rect);
  object->Release();
}

void activate(BrowserSite* site, HWND window) {
  static const LONG kShow[] = {OLEIVERB_INPLACEACTIVATE, OLEIVERB_SHOW};
  static const LONG kUi[] = {OLEIVERB_UIACTIVATE};
  doVerbs(site, window, kShow, 2);
  doVerbs(site, window, kUi, 1);
}

void connectBrowser(CommentViewer& viewer) {
  IUnknown* control = viewer.site->control();
  if (control == nullptr) return;
  control->AddRef();
  viewer.browser = ask<IWebBrowser2>(control, IID_IWebBrowser2);
  if (viewer.browser != nullptr) {
    viewer.browser->put_Offline(VARIANT_TRUE);
    viewer.guard = NavigationGuard::Create();
    if (viewer.guard != nullptr && !viewer.guard->Attach(viewer.browser)) {
      // Without its events the page could lead the control anywhere: no browser then.
      viewer.guard->Release();
      viewer.guard = nullptr;
      viewer.browser->Release();
      viewer.browser = nullptr;
    }
  }
  control->Release();
}

void setUp(HWND window, CommentViewer& viewer) {
  const int major = WindowsNtMajor();
  if (major >= 1 && major <= 4) return;  // NT before 5 has no browser to embed
  viewer.hostWindow = window;
  viewer.site = BrowserSite::Create(window);
  if (viewer.site == nullptr) return;
  viewer.site->setControl(createControl());
  embed(viewer.site);
  activate(viewer.site, window);
  connectBrowser(viewer);
  LoadHtmlDocument(viewer, viewer.viewerText);
}

void resize(CommentViewer& viewer, int width, int height) {
  if (viewer.site == nullptr) return;
  const RECT rect = {0, 0, width, height};
  viewer.site->setRect(rect);
  if (IOleInPlaceObject* inPlace =
          ask<IOleInPlaceObject>(viewer.site->control(), IID_IOleInPlaceObject)) {
    inPlace->SetObjectRects(&rect, &rect);
    inPlace->Release();
  }
}

void closeControl(IUnknown* control) {
  if (IOleObject* object = ask<IOleObject>(control, IID_IOleObject)) {
    object->Close(OLECLOSE_NOSAVE);
    object->SetClientSite(nullptr);
    object->Release();
  }
  if (IOleInPlaceObject* inPlace = ask<IOleInPlaceObject>(control, IID_IOleInPlaceObject)) {
    inPlace->UIDeactivate();
    inPlace->InPlaceDeactivate();
    inPlace->Release();
  }
  control->Release();
}

// The events first, so that nothing reaches the guard while the control closes. The
// window may be going with its dialog: the viewer must not keep its handle, which the
// system may give to another window later.
void tearDown(HWND window, CommentViewer& viewer) {
  if (viewer.hostWindow == window) viewer.hostWindow = nullptr;
  if (viewer.guard != nullptr) {
    viewer.guard->Detach();
    viewer.guard->Release();
    viewer.guard = nullptr;
  }
  if (viewer.browser != nullptr) {
    viewer.browser->Release();
    viewer.browser = nullptr;
  }
  if (viewer.site == nullptr) return;
  if (IUnknown* control = viewer.site->takeControl()) closeControl(control);
  viewer.site->Release();
  viewer.site = nullptr;
}

LRESULT CALLBACK hostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const CREATESTRUCTA* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  if (CommentViewer* viewer = viewerOf(window)) {
    switch (message) {
      case WM_CREATE:
        setUp(window, *viewer);
        break;
      case WM_SIZE:
        resize(*viewer, LOWORD(lParam), HIWORD(lParam));
        break;
      case WM_DESTROY:
        tearDown(window, *viewer);
        break;
    }
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

void pumpOneMessage() {
  MSG message;
  if (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  } else {
    // Nothing waiting: sleep until something arrives instead of spinning.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
}

IDispatch* waitForDocument(IWebBrowser2* browser) {
  const DWORD start = GetTickCount();
  for (;;) {
    IDispatch* document = nullptr;
    if (SUCCEEDED(browser->get_Document(&document)) && document != nullptr) return document;
    if (GetTickCount() - start > kDocumentWaitMs) return nullptr;
    pumpOneMessage();
  }
}

}  // namespace

void RegisterHostClass(HINSTANCE instance) {
  WNDCLASSA hostClass = {};
  hostClass.style = kHostClassStyle;
  hostClass.lpfnWndProc = hostProc;
  hostClass.hInstance = instance;
  hostClass.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  hostClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
  hostClass.lpszClassName = kHostClassName;
  RegisterClassA(&hostClass);
}

bool LoadDocumentStream(IWebBrowser2* browser, IStream* stream) {
  IDispatch* document = waitForDocument(browser);
  if (document == nullptr) return false;
  bool loaded = false;
  if (IPersistStreamInit* persist = ask<IPersistStreamInit>(document, IID_IPersistStreamInit)) {
    if (SUCCEEDED(persist->InitNew())) loaded = SUCCEEDED(persist->Load(stream));
    persist->Release();
  }
  document->Release();
  return loaded;
}
