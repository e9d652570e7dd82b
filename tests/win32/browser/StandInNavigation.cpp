// The stand-in control as a web browser: navigation, the document, the offline switch
// and the navigation events (the header says what the control stands in for). A page
// completes only when the host's message loop dispatches the control's posted message,
// as a real browser's page completes while its container pumps messages.
#include <exdispid.h>

#include "CallLog.h"
#include "EventPoint.h"
#include "StandInControl.h"
#include "StandInDocument.h"
#include "StandInWindow.h"

namespace {

// A by-reference argument as the browser passes it: a variant that holds a variant.
VARIANT byRef(VARIANT* value) {
  VARIANT ref;
  VariantInit(&ref);
  V_VT(&ref) = VT_BYREF | VT_VARIANT;
  V_VARIANTREF(&ref) = value;
  return ref;
}

VARIANT text(const wchar_t* value) {
  VARIANT v;
  VariantInit(&v);
  V_VT(&v) = VT_BSTR;
  V_BSTR(&v) = SysAllocString(value);
  return v;
}

VARIANT cancelFlag(VARIANT_BOOL* cancel) {
  VARIANT v;
  VariantInit(&v);
  V_VT(&v) = VT_BYREF | VT_BOOL;
  V_BOOLREF(&v) = cancel;
  return v;
}

VARIANT newWindowSlot(IDispatch** window) {
  VARIANT v;
  VariantInit(&v);
  V_VT(&v) = VT_BYREF | VT_DISPATCH;
  V_DISPATCHREF(&v) = window;
  return v;
}

VARIANT dispatchOf(IWebBrowser2* browser) {
  VARIANT v;
  VariantInit(&v);
  V_VT(&v) = VT_DISPATCH;
  V_DISPATCH(&v) = browser;
  return v;
}

const char* answer(VARIANT_BOOL cancel) { return cancel ? "cancelled" : "allowed"; }

}  // namespace

// BeforeNavigate2(pDisp, URL, Flags, TargetFrameName, PostData, Headers, Cancel).
bool StandInControl::beforeNavigate(const wchar_t* url) {
  VARIANT address = text(url), flags, frame = text(L""), postData, headers = text(L"");
  VariantInit(&flags);
  V_VT(&flags) = VT_I4;
  V_I4(&flags) = 0;
  VariantInit(&postData);
  VARIANT_BOOL cancel = VARIANT_FALSE;
  VARIANT args[7] = {cancelFlag(&cancel), byRef(&headers), byRef(&postData), byRef(&frame),
                     byRef(&flags),       byRef(&address), dispatchOf(this)};
  DISPPARAMS parameters = {args, nullptr, 7, 0};
  events_->Fire(DISPID_BEFORENAVIGATE2, &parameters);
  LogCall(number_, "event BeforeNavigate2(%s) -> %s", Utf8(url).c_str(), answer(cancel));
  VariantClear(&address);
  VariantClear(&frame);
  VariantClear(&headers);
  return cancel != VARIANT_FALSE;
}

void StandInControl::navigateTo(const wchar_t* url) {
  location_ = url;
  if (document_ != nullptr) document_->Release();
  document_ = nullptr;
  pending_ = true;
  if (DocumentNeverCompletes(number_)) {
    LogCall(number_, "navigation to %s started; it never completes", Utf8(url).c_str());
    return;
  }
  const bool posted = window_ != nullptr && PostMessageW(window_, kCompleteNavigation, 0, 0);
  LogCall(number_, "navigation to %s started%s", Utf8(url).c_str(),
          posted ? "" : "; no window to complete it in");
}

// NavigateComplete2 and DocumentComplete(pDisp, URL).
void StandInControl::completed(DISPID event, const wchar_t* url) {
  VARIANT address = text(url);
  VARIANT args[2] = {byRef(&address), dispatchOf(this)};
  DISPPARAMS parameters = {args, nullptr, 2, 0};
  events_->Fire(event, &parameters);
  VariantClear(&address);
}

void StandInControl::CompleteNavigation() {
  if (!pending_) return;
  pending_ = false;
  document_ = new StandInDocument(view_, number_);
  if (location_ != L"about:blank" && view_ != nullptr)
    SetWindowTextW(view_, (L"(the stand-in browser went to " + location_ + L")").c_str());
  LogCall(number_, "navigation to %s completed", Utf8(location_.c_str()).c_str());
  const std::wstring url = location_;
  completed(DISPID_NAVIGATECOMPLETE2, url.c_str());
  completed(DISPID_DOCUMENTCOMPLETE, url.c_str());
}

bool StandInControl::UserNavigates(const wchar_t* url) {
  AddRef();  // a sink may close the control meanwhile
  const bool cancelled = beforeNavigate(url);
  if (!cancelled) navigateTo(url);
  Release();
  return cancelled;
}

// NewWindow2(ppDisp, Cancel), then NewWindow3(ppDisp, Cancel, dwFlags, bstrUrlContext,
// bstrUrl); the window is opened only when neither was cancelled.
bool StandInControl::PageOpensWindow(const wchar_t* url) {
  AddRef();
  IDispatch* window = nullptr;
  VARIANT_BOOL cancel2 = VARIANT_FALSE, cancel3 = VARIANT_FALSE;
  VARIANT args2[2] = {cancelFlag(&cancel2), newWindowSlot(&window)};
  DISPPARAMS parameters2 = {args2, nullptr, 2, 0};
  events_->Fire(DISPID_NEWWINDOW2, &parameters2);
  LogCall(number_, "event NewWindow2 -> %s", answer(cancel2));
  VARIANT flags, context = text(L"about:blank"), address = text(url);
  VariantInit(&flags);
  V_VT(&flags) = VT_UI4;
  V_UI4(&flags) = 0x2;  // NWMF_USERINITED: opened by a click
  VARIANT args3[5] = {address, context, flags, cancelFlag(&cancel3), newWindowSlot(&window)};
  DISPPARAMS parameters3 = {args3, nullptr, 5, 0};
  events_->Fire(DISPID_NEWWINDOW3, &parameters3);
  LogCall(number_, "event NewWindow3(%s) -> %s", Utf8(url).c_str(), answer(cancel3));
  VariantClear(&context);
  VariantClear(&address);
  if (window != nullptr) window->Release();
  const bool cancelled = cancel2 != VARIANT_FALSE || cancel3 != VARIANT_FALSE;
  if (!cancelled) LogCall(number_, "a new window would open on %s", Utf8(url).c_str());
  Release();
  return cancelled;
}

STDMETHODIMP StandInControl::Navigate(BSTR url, VARIANT* flags, VARIANT* frame,
                                      VARIANT* postData, VARIANT* headers) {
  const bool extras = (flags != nullptr && V_VT(flags) != VT_EMPTY) || frame != nullptr ||
                      postData != nullptr || headers != nullptr;
  LogCall(number_, "IWebBrowser2.Navigate(%s%s)", Utf8(url).c_str(), extras ? ", with more arguments" : "");
  if (url == nullptr) return E_INVALIDARG;
  if (!beforeNavigate(url)) navigateTo(url);
  LogCall(number_, "IWebBrowser2.Navigate -> S_OK");
  return S_OK;
}

STDMETHODIMP StandInControl::get_Document(IDispatch** document) {
  if (document == nullptr) return E_POINTER;
  *document = document_;
  if (document_ != nullptr) document_->AddRef();
  LogCall(number_, "IWebBrowser2.get_Document -> S_OK, %s", document_ ? "the document" : "none yet");
  return S_OK;
}

STDMETHODIMP StandInControl::put_Offline(VARIANT_BOOL offline) {
  offline_ = offline != VARIANT_FALSE;
  LogCall(number_, "IWebBrowser2.put_Offline(%s) -> S_OK", offline_ ? "true" : "false");
  return S_OK;
}

STDMETHODIMP StandInControl::get_Offline(VARIANT_BOOL* offline) {
  if (offline == nullptr) return E_POINTER;
  *offline = offline_ ? VARIANT_TRUE : VARIANT_FALSE;
  LogCall(number_, "IWebBrowser2.get_Offline -> S_OK");
  return S_OK;
}

STDMETHODIMP StandInControl::get_LocationURL(BSTR* url) {
  if (url == nullptr) return E_POINTER;
  *url = SysAllocString(location_.c_str());
  LogCall(number_, "IWebBrowser2.get_LocationURL -> S_OK");
  return S_OK;
}

STDMETHODIMP StandInControl::get_Busy(VARIANT_BOOL* busy) {
  if (busy == nullptr) return E_POINTER;
  *busy = pending_ ? VARIANT_TRUE : VARIANT_FALSE;
  LogCall(number_, "IWebBrowser2.get_Busy -> S_OK");
  return S_OK;
}

STDMETHODIMP StandInControl::get_ReadyState(READYSTATE* state) {
  if (state == nullptr) return E_POINTER;
  *state = pending_ ? READYSTATE_LOADING : document_ ? READYSTATE_COMPLETE : READYSTATE_UNINITIALIZED;
  LogCall(number_, "IWebBrowser2.get_ReadyState -> S_OK");
  return S_OK;
}

STDMETHODIMP StandInControl::GetTypeInfoCount(UINT* count) {
  if (count != nullptr) *count = 0;
  LogCall(number_, "IDispatch.GetTypeInfoCount -> S_OK");
  return S_OK;
}

STDMETHODIMP StandInControl::GetTypeInfo(UINT, LCID, ITypeInfo**) {
  return notUsed("IDispatch.GetTypeInfo");
}

STDMETHODIMP StandInControl::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) {
  LogCall(number_, "IDispatch.GetIDsOfNames -> DISP_E_UNKNOWNNAME");
  return DISP_E_UNKNOWNNAME;
}

STDMETHODIMP StandInControl::Invoke(DISPID member, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*,
                                    EXCEPINFO*, UINT*) {
  LogCall(number_, "IDispatch.Invoke(%ld) -> DISP_E_MEMBERNOTFOUND", member);
  return DISP_E_MEMBERNOTFOUND;
}
