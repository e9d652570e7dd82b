// The stand-in control as an OLE object: its interfaces, its site and its in-place
// activation (the header says what it stands in for).
#include "StandInControl.h"

#include <mshtmhst.h>

#include <cstdio>

#include "CallLog.h"
#include "EventPoint.h"
#include "StandInDocument.h"
#include "StandInWindow.h"

namespace {

struct NamedIid {
  const IID* iid;
  const char* name;
};

const NamedIid kIids[] = {
    {&IID_IUnknown, "IUnknown"},
    {&IID_IOleObject, "IOleObject"},
    {&IID_IOleWindow, "IOleWindow"},
    {&IID_IOleInPlaceObject, "IOleInPlaceObject"},
    {&IID_IOleInPlaceActiveObject, "IOleInPlaceActiveObject"},
    {&IID_IDispatch, "IDispatch"},
    {&IID_IWebBrowser, "IWebBrowser"},
    {&IID_IWebBrowserApp, "IWebBrowserApp"},
    {&IID_IWebBrowser2, "IWebBrowser2"},
    {&IID_IPersist, "IPersist"},
    {&IID_IPersistStreamInit, "IPersistStreamInit"},
    {&IID_IConnectionPointContainer, "IConnectionPointContainer"},
    {&IID_IOleInPlaceSite, "IOleInPlaceSite"},
    {&IID_IMarshal, "IMarshal"},
    {&DIID_DWebBrowserEvents2, "DWebBrowserEvents2"},
};

std::string iidName(REFIID iid) {
  for (const NamedIid& known : kIids)
    if (IsEqualIID(iid, *known.iid)) return known.name;
  wchar_t text[40] = {};
  StringFromGUID2(iid, text, 40);
  return Utf8(text);
}

std::string rectText(LPCRECT rect) {
  if (rect == nullptr) return "none";
  char text[64];
  std::snprintf(text, sizeof text, "%ld,%ld,%ld,%ld", rect->left, rect->top, rect->right,
                rect->bottom);
  return text;
}

std::string windowText(HWND window) {
  if (window == nullptr) return "none";
  char name[64] = {};
  if (GetClassNameA(window, name, sizeof name) == 0) return "not a window";
  return name;
}

}  // namespace

int StandInControl::made = 0;

StandInControl::StandInControl() : number_(++made), events_(new EventPoint(this, number_)) {}

StandInControl::~StandInControl() {
  LogCall(number_, "control freed: sinks still advised %d, site %s, in place %s", events_->Sinks(),
          site_ ? "still held" : "released", window_ ? "still active" : "no");
  deactivateInPlace();
  if (document_ != nullptr) document_->Release();
  if (site_ != nullptr) site_->Release();
  events_->Release();
}

HRESULT StandInControl::notUsed(const char* call) {
  LogCall(number_, "%s -> E_NOTIMPL", call);
  return E_NOTIMPL;
}

STDMETHODIMP StandInControl::QueryInterface(REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IOleObject)) {
    *object = static_cast<IOleObject*>(this);
  } else if (IsEqualIID(iid, IID_IOleWindow) || IsEqualIID(iid, IID_IOleInPlaceObject)) {
    *object = static_cast<IOleInPlaceObject*>(this);
  } else if (IsEqualIID(iid, IID_IDispatch) || IsEqualIID(iid, IID_IWebBrowser) ||
             IsEqualIID(iid, IID_IWebBrowserApp) || IsEqualIID(iid, IID_IWebBrowser2)) {
    *object = static_cast<IWebBrowser2*>(this);
  } else if (IsEqualIID(iid, IID_IPersist) || IsEqualIID(iid, IID_IPersistStreamInit)) {
    *object = static_cast<IPersistStreamInit*>(this);
  } else if (IsEqualIID(iid, IID_IConnectionPointContainer)) {
    *object = static_cast<IConnectionPointContainer*>(this);
  } else {
    *object = nullptr;
  }
  if (*object != nullptr) AddRef();
  const HRESULT result = *object != nullptr ? S_OK : E_NOINTERFACE;
  LogCall(number_, "QueryInterface(%s) -> %s", iidName(iid).c_str(), ResultName(result));
  return result;
}

STDMETHODIMP_(ULONG) StandInControl::AddRef() {
  const LONG count = ++references_;
  LogCall(number_, "AddRef -> %ld", count);
  return static_cast<ULONG>(count);
}

STDMETHODIMP_(ULONG) StandInControl::Release() {
  const LONG count = --references_;
  LogCall(number_, "Release -> %ld", count);
  if (count == 0) delete this;
  return static_cast<ULONG>(count);
}

// --- IOleObject ---

STDMETHODIMP StandInControl::SetClientSite(IOleClientSite* site) {
  if (site != nullptr) site->AddRef();
  ULONG siteLeft = 0;
  const bool hadSite = site_ != nullptr;
  if (site_ != nullptr) siteLeft = site_->Release();
  site_ = site;
  if (hadSite)
    LogCall(number_, "IOleObject.SetClientSite(%s) -> S_OK, the earlier site released to %lu",
            site ? "site" : "none", siteLeft);
  else
    LogCall(number_, "IOleObject.SetClientSite(%s) -> S_OK", site ? "site" : "none");
  return S_OK;
}

STDMETHODIMP StandInControl::GetClientSite(IOleClientSite** site) {
  if (site == nullptr) return E_POINTER;
  *site = site_;
  if (site_ != nullptr) site_->AddRef();
  LogCall(number_, "IOleObject.GetClientSite -> S_OK");
  return S_OK;
}

STDMETHODIMP StandInControl::Close(DWORD saveOption) {
  LogCall(number_, "IOleObject.Close(%s) -> S_OK",
          saveOption == OLECLOSE_NOSAVE ? "nosave" : std::to_string(saveOption).c_str());
  deactivateInPlace();
  return S_OK;
}

STDMETHODIMP StandInControl::DoVerb(LONG verb, LPMSG message, IOleClientSite* site,
                                    LONG index, HWND parent, LPCRECT rect) {
  const char* siteText = site == nullptr ? "none" : site == site_ ? "client site" : "other";
  LogCall(number_, "IOleObject.DoVerb(%ld, message=%s, site=%s, index=%ld, parent=%s, rect=%s)", verb,
          message ? "yes" : "none", siteText, index, windowText(parent).c_str(),
          rectText(rect).c_str());
  HRESULT result = S_OK;
  switch (verb) {
    case OLEIVERB_INPLACEACTIVATE:
    case OLEIVERB_SHOW:
    case OLEIVERB_UIACTIVATE:
      result = activateInPlace(site != nullptr ? site : site_, parent);
      if (SUCCEEDED(result) && verb == OLEIVERB_SHOW) ShowWindow(window_, SW_SHOW);
      if (SUCCEEDED(result) && verb == OLEIVERB_UIACTIVATE) {
        const HRESULT ui = inPlaceSite_->OnUIActivate();
        LogCall(number_, "site.OnUIActivate -> %s", ResultName(ui));
      }
      break;
    default:
      result = OLEOBJ_S_INVALIDVERB;
  }
  LogCall(number_, "IOleObject.DoVerb(%ld) -> %s", verb, ResultName(result));
  return result;
}

// Asks the site as a real control does: may it activate, where is its window, what is
// the rectangle; then makes the control's window there.
HRESULT StandInControl::activateInPlace(IOleClientSite* site, HWND parent) {
  if (window_ != nullptr) return S_OK;
  if (site == nullptr) return E_UNEXPECTED;
  IOleInPlaceSite* inPlace = nullptr;
  HRESULT result = site->QueryInterface(IID_IOleInPlaceSite, reinterpret_cast<void**>(&inPlace));
  LogCall(number_, "site.QueryInterface(IOleInPlaceSite) -> %s", ResultName(result));
  if (FAILED(result)) return result;
  result = inPlace->CanInPlaceActivate();
  LogCall(number_, "site.CanInPlaceActivate -> %s", ResultName(result));
  if (result != S_OK) {
    inPlace->Release();
    return E_FAIL;
  }
  LogCall(number_, "site.OnInPlaceActivate -> %s", ResultName(inPlace->OnInPlaceActivate()));
  HWND siteWindow = nullptr;
  result = inPlace->GetWindow(&siteWindow);
  LogCall(number_, "site.GetWindow -> %s, %s", ResultName(result), windowText(siteWindow).c_str());
  IOleInPlaceFrame* frame = nullptr;
  IOleInPlaceUIWindow* uiWindow = nullptr;
  RECT position = {}, clip = {};
  OLEINPLACEFRAMEINFO info = {};
  info.cb = sizeof info;
  result = inPlace->GetWindowContext(&frame, &uiWindow, &position, &clip, &info);
  LogCall(number_, "site.GetWindowContext -> %s, frame=%s, document=%s, position=%s, clip=%s, "
          "frame info: size %u, mdi %d, window %s, accelerators %u",
          ResultName(result), frame ? "yes" : "none", uiWindow ? "yes" : "none",
          rectText(&position).c_str(), rectText(&clip).c_str(), info.cb, info.fMDIApp,
          windowText(info.hwndFrame).c_str(), info.cAccelEntries);
  if (frame != nullptr) frame->Release();
  if (uiWindow != nullptr) uiWindow->Release();
  window_ = CreateStandInWindow(this, siteWindow != nullptr ? siteWindow : parent, position);
  view_ = StandInView(window_);
  inPlaceSite_ = inPlace;
  return window_ != nullptr ? S_OK : E_FAIL;
}

void StandInControl::deactivateInPlace() {
  if (window_ != nullptr) DestroyWindow(window_);  // clears window_ and view_
  if (inPlaceSite_ == nullptr) return;
  LogCall(number_, "site.OnInPlaceDeactivate -> %s", ResultName(inPlaceSite_->OnInPlaceDeactivate()));
  inPlaceSite_->Release();
  inPlaceSite_ = nullptr;
}

STDMETHODIMP StandInControl::SetHostNames(LPCOLESTR, LPCOLESTR) {
  LogCall(number_, "IOleObject.SetHostNames -> S_OK");
  return S_OK;
}
STDMETHODIMP StandInControl::SetMoniker(DWORD, IMoniker*) { return notUsed("IOleObject.SetMoniker"); }
STDMETHODIMP StandInControl::GetMoniker(DWORD, DWORD, IMoniker**) { return notUsed("IOleObject.GetMoniker"); }
STDMETHODIMP StandInControl::InitFromData(IDataObject*, BOOL, DWORD) { return notUsed("IOleObject.InitFromData"); }
STDMETHODIMP StandInControl::GetClipboardData(DWORD, IDataObject**) { return notUsed("IOleObject.GetClipboardData"); }
STDMETHODIMP StandInControl::EnumVerbs(IEnumOLEVERB**) { return notUsed("IOleObject.EnumVerbs"); }
STDMETHODIMP StandInControl::Update() { return notUsed("IOleObject.Update"); }
STDMETHODIMP StandInControl::IsUpToDate() { return notUsed("IOleObject.IsUpToDate"); }
STDMETHODIMP StandInControl::GetUserClassID(CLSID*) { return notUsed("IOleObject.GetUserClassID"); }
STDMETHODIMP StandInControl::GetUserType(DWORD, LPOLESTR*) { return notUsed("IOleObject.GetUserType"); }
STDMETHODIMP StandInControl::SetExtent(DWORD, SIZEL*) { return notUsed("IOleObject.SetExtent"); }
STDMETHODIMP StandInControl::GetExtent(DWORD, SIZEL*) { return notUsed("IOleObject.GetExtent"); }
STDMETHODIMP StandInControl::Advise(IAdviseSink*, DWORD*) { return notUsed("IOleObject.Advise"); }
STDMETHODIMP StandInControl::Unadvise(DWORD) { return notUsed("IOleObject.Unadvise"); }
STDMETHODIMP StandInControl::EnumAdvise(IEnumSTATDATA**) { return notUsed("IOleObject.EnumAdvise"); }
STDMETHODIMP StandInControl::SetColorScheme(LOGPALETTE*) { return notUsed("IOleObject.SetColorScheme"); }

STDMETHODIMP StandInControl::GetMiscStatus(DWORD, DWORD* status) {
  if (status != nullptr) *status = OLEMISC_SETCLIENTSITEFIRST | OLEMISC_INSIDEOUT |
                                   OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_RECOMPOSEONRESIZE;
  LogCall(number_, "IOleObject.GetMiscStatus -> S_OK");
  return S_OK;
}

void StandInControl::ContextMenu() {
  IUnknown* handler = nullptr;
  const HRESULT result =
      site_ != nullptr ? site_->QueryInterface(IID_IDocHostUIHandler, reinterpret_cast<void**>(&handler))
                       : E_UNEXPECTED;
  LogCall(number_, "context menu: site.QueryInterface(IDocHostUIHandler) -> %s, %s",
          ResultName(result), handler ? "the site's menu" : "the control's own menu");
  if (handler != nullptr) handler->Release();
}

// --- IOleInPlaceObject ---

STDMETHODIMP StandInControl::GetWindow(HWND* window) {
  if (window == nullptr) return E_POINTER;
  *window = window_;
  const HRESULT result = window_ != nullptr ? S_OK : E_FAIL;
  LogCall(number_, "IOleInPlaceObject.GetWindow -> %s", ResultName(result));
  return result;
}

STDMETHODIMP StandInControl::ContextSensitiveHelp(BOOL) {
  return notUsed("IOleInPlaceObject.ContextSensitiveHelp");
}

STDMETHODIMP StandInControl::InPlaceDeactivate() {
  LogCall(number_, "IOleInPlaceObject.InPlaceDeactivate -> S_OK (%s)",
          inPlaceSite_ ? "was active" : "not active");
  deactivateInPlace();
  return S_OK;
}

STDMETHODIMP StandInControl::UIDeactivate() {
  LogCall(number_, "IOleInPlaceObject.UIDeactivate -> S_OK");
  if (inPlaceSite_ != nullptr)
    LogCall(number_, "site.OnUIDeactivate -> %s", ResultName(inPlaceSite_->OnUIDeactivate(FALSE)));
  return S_OK;
}

STDMETHODIMP StandInControl::SetObjectRects(LPCRECT position, LPCRECT clip) {
  if (window_ != nullptr && position != nullptr)
    MoveWindow(window_, position->left, position->top, position->right - position->left,
               position->bottom - position->top, TRUE);
  RECT host = {};
  if (window_ != nullptr) GetClientRect(GetParent(window_), &host);
  LogCall(number_, "IOleInPlaceObject.SetObjectRects(position=%s, clip=%s) -> S_OK, host area %s",
          rectText(position).c_str(), rectText(clip).c_str(), rectText(&host).c_str());
  return S_OK;
}

STDMETHODIMP StandInControl::ReactivateAndUndo() {
  return notUsed("IOleInPlaceObject.ReactivateAndUndo");
}

// --- IPersistStreamInit of the control ---

STDMETHODIMP StandInControl::GetClassID(CLSID* id) {
  if (id != nullptr) *id = CLSID_NULL;
  return notUsed("IPersistStreamInit.GetClassID");
}
STDMETHODIMP StandInControl::IsDirty() { return notUsed("IPersistStreamInit.IsDirty"); }
STDMETHODIMP StandInControl::Load(IStream*) { return notUsed("IPersistStreamInit.Load"); }
STDMETHODIMP StandInControl::Save(IStream*, BOOL) { return notUsed("IPersistStreamInit.Save"); }
STDMETHODIMP StandInControl::GetSizeMax(ULARGE_INTEGER*) { return notUsed("IPersistStreamInit.GetSizeMax"); }

STDMETHODIMP StandInControl::InitNew() {
  LogCall(number_, "IPersistStreamInit.InitNew -> S_OK");
  return S_OK;
}

// --- IConnectionPointContainer ---

STDMETHODIMP StandInControl::EnumConnectionPoints(IEnumConnectionPoints** points) {
  if (points != nullptr) *points = nullptr;
  return notUsed("IConnectionPointContainer.EnumConnectionPoints");
}

STDMETHODIMP StandInControl::FindConnectionPoint(REFIID iid, IConnectionPoint** point) {
  if (point == nullptr) return E_POINTER;
  HRESULT result = CONNECT_E_NOCONNECTION;
  *point = nullptr;
  if (IsEqualIID(iid, DIID_DWebBrowserEvents2)) {
    *point = events_;
    events_->AddRef();
    result = S_OK;
  }
  LogCall(number_, "IConnectionPointContainer.FindConnectionPoint(%s) -> %s", iidName(iid).c_str(),
          ResultName(result));
  return result;
}
