// The navigation events' connection point (the header says what it keeps).
#include "EventPoint.h"

#include <exdisp.h>

#include "CallLog.h"

void EventPoint::Fire(DISPID event, DISPPARAMS* parameters) {
  for (IDispatch* sink : sinks_) {
    if (sink == nullptr) continue;
    sink->AddRef();  // a sink may unadvise itself while it handles the event
    sink->Invoke(event, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, parameters, nullptr,
                 nullptr, nullptr);
    sink->Release();
  }
}

int EventPoint::Sinks() const {
  int n = 0;
  for (IDispatch* sink : sinks_) n += sink != nullptr;
  return n;
}

STDMETHODIMP EventPoint::QueryInterface(REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IConnectionPoint)) {
    *object = static_cast<IConnectionPoint*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) EventPoint::AddRef() { return static_cast<ULONG>(++references_); }

STDMETHODIMP_(ULONG) EventPoint::Release() {
  const LONG left = --references_;
  if (left == 0) {
    for (IDispatch*& sink : sinks_)
      if (sink != nullptr) sink->Release();
    delete this;
  }
  return static_cast<ULONG>(left);
}

STDMETHODIMP EventPoint::GetConnectionInterface(IID* iid) {
  if (iid == nullptr) return E_POINTER;
  *iid = DIID_DWebBrowserEvents2;
  return S_OK;
}

STDMETHODIMP EventPoint::GetConnectionPointContainer(IConnectionPointContainer** container) {
  if (container == nullptr) return E_POINTER;
  *container = container_;
  container_->AddRef();
  return S_OK;
}

// Cookies are the slot number plus one.
STDMETHODIMP EventPoint::Advise(IUnknown* sink, DWORD* cookie) {
  HRESULT result = E_POINTER;
  DWORD given = 0;
  if (sink != nullptr && cookie != nullptr) {
    IDispatch* dispatch = nullptr;
    // A browser asks its sink for the events' own interface, then for IDispatch.
    if (FAILED(sink->QueryInterface(DIID_DWebBrowserEvents2, reinterpret_cast<void**>(&dispatch))) &&
        FAILED(sink->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)))) {
      result = CONNECT_E_CANNOTCONNECT;
    } else {
      result = CONNECT_E_ADVISELIMIT;
      for (int i = 0; i < kMaxSinks; i++) {
        if (sinks_[i] != nullptr) continue;
        sinks_[i] = dispatch;
        dispatch = nullptr;
        given = static_cast<DWORD>(i + 1);
        *cookie = given;
        result = S_OK;
        break;
      }
      if (dispatch != nullptr) dispatch->Release();
    }
  }
  LogCall(control_, "IConnectionPoint.Advise(sink=%s) -> %s, cookie %lu", sink ? "yes" : "none",
          ResultName(result), static_cast<unsigned long>(given));
  return result;
}

STDMETHODIMP EventPoint::Unadvise(DWORD cookie) {
  HRESULT result = CONNECT_E_NOCONNECTION;
  if (cookie >= 1 && cookie <= kMaxSinks && sinks_[cookie - 1] != nullptr) {
    IDispatch* sink = sinks_[cookie - 1];
    sinks_[cookie - 1] = nullptr;
    sink->Release();
    result = S_OK;
  }
  LogCall(control_, "IConnectionPoint.Unadvise(%lu) -> %s", static_cast<unsigned long>(cookie),
          ResultName(result));
  return result;
}

STDMETHODIMP EventPoint::EnumConnections(IEnumConnections** connections) {
  if (connections != nullptr) *connections = nullptr;
  LogCall(control_, "IConnectionPoint.EnumConnections -> E_NOTIMPL");
  return E_NOTIMPL;
}
