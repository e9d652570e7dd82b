// Keeps the embedded browser on the document it was given. The document comes from the
// archive, which the user chose to run, but a click in it must still not turn the
// installer's window into a web browser or open local files: the guard listens to the
// control's navigation events and lets through only navigations within the blank page
// the document was loaded into. Web and mail addresses are handed to the user's own
// programs (ui/LinkPolicy says which); everything else is cancelled, and so is every new
// window the page asks for.
//
// One reference for the creator; Attach adds the control's own while it is connected.
#pragma once

#include <windows.h>
#include <exdisp.h>
#include <ole2.h>

#include "base/Types.h"

class NavigationGuard final : public IDispatch {
 public:
  // Opens an address outside the installer; the default hands it to the shell.
  typedef void (*OpenOutsideFn)(const wchar16* url);

  static NavigationGuard* Create(OpenOutsideFn openOutside = nullptr);

  // Connects to the browser's events; false when it offers none.
  bool Attach(IWebBrowser2* browser);
  void Detach();

  // IUnknown
  STDMETHODIMP QueryInterface(REFIID iid, void** object) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;

  // IDispatch: the browser's events arrive through Invoke.
  STDMETHODIMP GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
    return DISP_E_UNKNOWNNAME;
  }
  STDMETHODIMP Invoke(DISPID member, REFIID, LCID, WORD, DISPPARAMS* parameters, VARIANT*,
                      EXCEPINFO*, UINT*) override;

 private:
  explicit NavigationGuard(OpenOutsideFn openOutside) : openOutside_(openOutside) {}
  ~NavigationGuard() = default;

  void onBeforeNavigate(DISPPARAMS* parameters);
  void onNewWindow(DISPPARAMS* parameters, UINT cancelAt, int urlAt);

  LONG references_ = 1;
  OpenOutsideFn openOutside_;
  IConnectionPoint* connection_ = nullptr;
  DWORD cookie_ = 0;
};
