// The browser's navigation events, judged by ui/LinkPolicy (the header says why).
#include "ui/win32/NavigationGuard.h"

#include <exdispid.h>
#include <olectl.h>
#include <shellapi.h>
#include <stdlib.h>

#include <new>

#include "ui/LinkPolicy.h"

namespace {

void openWithShell(const wchar16* url) {
  ShellExecuteW(nullptr, L"open", reinterpret_cast<const wchar_t*>(url), nullptr, nullptr,
                SW_SHOWNORMAL);
}

// The events pass their arguments last first, some of them by reference.
VARIANT* argument(DISPPARAMS* parameters, UINT index) {
  if (parameters == nullptr || index >= parameters->cArgs) return nullptr;
  VARIANT* value = &parameters->rgvarg[index];
  if (V_VT(value) == (VT_BYREF | VT_VARIANT)) value = V_VARIANTREF(value);
  return value;
}

const wchar16* textOf(VARIANT* value) {
  if (value == nullptr) return nullptr;
  if (V_VT(value) == VT_BSTR) return reinterpret_cast<const wchar16*>(V_BSTR(value));
  if (V_VT(value) == (VT_BYREF | VT_BSTR) && V_BSTRREF(value) != nullptr)
    return reinterpret_cast<const wchar16*>(*V_BSTRREF(value));
  return nullptr;
}

void setCancel(VARIANT* value, bool cancel) {
  if (value != nullptr && V_VT(value) == (VT_BYREF | VT_BOOL) && V_BOOLREF(value) != nullptr)
    *V_BOOLREF(value) = cancel ? VARIANT_TRUE : VARIANT_FALSE;
}

}  // namespace

NavigationGuard* NavigationGuard::Create(OpenOutsideFn openOutside) {
  void* memory = malloc(sizeof(NavigationGuard));
  if (memory == nullptr) return nullptr;
  return new (memory) NavigationGuard(openOutside != nullptr ? openOutside : openWithShell);
}

bool NavigationGuard::Attach(IWebBrowser2* browser) {
  IConnectionPointContainer* container = nullptr;
  if (FAILED(browser->QueryInterface(IID_IConnectionPointContainer,
                                     reinterpret_cast<void**>(&container))))
    return false;
  IConnectionPoint* connection = nullptr;
  container->FindConnectionPoint(DIID_DWebBrowserEvents2, &connection);
  container->Release();
  if (connection == nullptr) return false;
  if (FAILED(connection->Advise(static_cast<IDispatch*>(this), &cookie_))) {
    connection->Release();
    return false;
  }
  connection_ = connection;
  return true;
}

void NavigationGuard::Detach() {
  if (connection_ == nullptr) return;
  connection_->Unadvise(cookie_);
  connection_->Release();
  connection_ = nullptr;
}

STDMETHODIMP NavigationGuard::QueryInterface(REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) ||
      IsEqualIID(iid, DIID_DWebBrowserEvents2)) {
    *object = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) NavigationGuard::AddRef() { return static_cast<ULONG>(++references_); }

STDMETHODIMP_(ULONG) NavigationGuard::Release() {
  const LONG left = --references_;
  if (left > 0) return static_cast<ULONG>(left);
  Detach();
  this->~NavigationGuard();
  free(this);
  return 0;
}

// BeforeNavigate2(pDisp, URL, Flags, TargetFrameName, PostData, Headers, Cancel).
void NavigationGuard::onBeforeNavigate(DISPPARAMS* parameters) {
  const wchar16* url = textOf(argument(parameters, 5));
  const LinkAction action = ClassifyLink(url);
  setCancel(argument(parameters, 0), action != LinkAction::kStay);
  if (action == LinkAction::kOpenOutside) openOutside_(url);
}

// A new window is never the installer's to open; its address may go outside.
void NavigationGuard::onNewWindow(DISPPARAMS* parameters, UINT cancelAt, int urlAt) {
  setCancel(argument(parameters, cancelAt), true);
  if (urlAt < 0) return;
  const wchar16* url = textOf(argument(parameters, static_cast<UINT>(urlAt)));
  if (ClassifyLink(url) == LinkAction::kOpenOutside) openOutside_(url);
}

STDMETHODIMP NavigationGuard::Invoke(DISPID member, REFIID, LCID, WORD,
                                     DISPPARAMS* parameters, VARIANT*, EXCEPINFO*, UINT*) {
  switch (member) {
    case DISPID_BEFORENAVIGATE2:
      onBeforeNavigate(parameters);
      return S_OK;
    case DISPID_NEWWINDOW2:  // (ppDisp, Cancel)
      onNewWindow(parameters, 0, -1);
      return S_OK;
    case DISPID_NEWWINDOW3:  // (ppDisp, Cancel, dwFlags, bstrUrlContext, bstrUrl)
      onNewWindow(parameters, 3, 0);
      return S_OK;
  }
  return S_OK;  // other events are not ours to answer
}
