// The browser control's container site (the header says what it answers).
#include "ui/win32/BrowserSite.h"

#include <stdlib.h>

#include <new>

// malloc and placement new: the module links no C++ allocator.
BrowserSite* BrowserSite::Create(HWND hostWindow) {
  void* memory = malloc(sizeof(BrowserSite));
  return memory != nullptr ? new (memory) BrowserSite(hostWindow) : nullptr;
}

IUnknown* BrowserSite::takeControl() {
  IUnknown* control = control_;
  control_ = nullptr;
  return control;
}

STDMETHODIMP BrowserSite::QueryInterface(REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  // Only the four interfaces and IUnknown: the base interfaces they share (IOleWindow,
  // IOleInPlaceUIWindow) would be ambiguous, and the control never needs them.
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IOleClientSite)) {
    *object = static_cast<IOleClientSite*>(this);
  } else if (IsEqualIID(iid, IID_IOleInPlaceSite)) {
    *object = static_cast<IOleInPlaceSite*>(this);
  } else if (IsEqualIID(iid, IID_IOleInPlaceFrame)) {
    *object = static_cast<IOleInPlaceFrame*>(this);
  } else if (IsEqualIID(iid, IID_IDispatch)) {
    *object = static_cast<IDispatch*>(this);
  } else {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

STDMETHODIMP_(ULONG) BrowserSite::AddRef() { return static_cast<ULONG>(++references_); }

STDMETHODIMP_(ULONG) BrowserSite::Release() {
  const LONG left = --references_;
  if (left > 0) return static_cast<ULONG>(left);
  if (IUnknown* control = takeControl()) control->Release();
  this->~BrowserSite();
  free(this);
  return 0;
}

// The host window may be gone while the control still holds the site (its own clean-up
// runs after the window's): then there is no window to give.
STDMETHODIMP BrowserSite::GetWindow(HWND* window) {
  if (hostWindow_ == nullptr || !IsWindow(hostWindow_)) return S_FALSE;
  if (window != nullptr) *window = hostWindow_;
  return S_OK;
}

STDMETHODIMP BrowserSite::GetWindowContext(IOleInPlaceFrame** frame,
                                           IOleInPlaceUIWindow** document, LPRECT position,
                                           LPRECT clip, LPOLEINPLACEFRAMEINFO frameInfo) {
  if (frame != nullptr) {
    *frame = static_cast<IOleInPlaceFrame*>(this);
    AddRef();
  }
  if (document != nullptr) *document = nullptr;
  RECT client = {0, 0, 0, 0};
  GetClientRect(hostWindow_, &client);
  if (position != nullptr) *position = client;
  if (clip != nullptr) *clip = client;
  if (frameInfo != nullptr) {
    frameInfo->cb = sizeof(OLEINPLACEFRAMEINFO);  // 20 bytes on 32-bit Windows
    frameInfo->fMDIApp = FALSE;
    frameInfo->hwndFrame = hostWindow_;
    frameInfo->haccel = nullptr;
    frameInfo->cAccelEntries = 0;
  }
  return S_OK;
}

STDMETHODIMP BrowserSite::GetIDsOfNames(REFIID, LPOLESTR*, UINT names, LCID, DISPID* ids) {
  if (names > 0 && ids != nullptr) ids[0] = DISPID_UNKNOWN;
  return DISP_E_UNKNOWNNAME;
}
