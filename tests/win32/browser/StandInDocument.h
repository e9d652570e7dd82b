// The stand-in's document: what get_Document hands out once the blank page has completed.
// It takes a document from a stream (IPersistStreamInit), keeps its bytes for the test and
// shows them as text in the control's window.
#pragma once

#include <windows.h>
#include <ocidl.h>

class StandInDocument final : public IDispatch, public IPersistStreamInit {
 public:
  StandInDocument(HWND view, int control) : view_(view), control_(control) {}

  STDMETHODIMP QueryInterface(REFIID iid, void** object) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;

  // IDispatch: nothing is scripted through the stand-in's document.
  STDMETHODIMP GetTypeInfoCount(UINT* count) override;
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override;
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override;
  STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override;

  // IPersistStreamInit
  STDMETHODIMP GetClassID(CLSID* id) override;
  STDMETHODIMP IsDirty() override;
  STDMETHODIMP Load(IStream* stream) override;
  STDMETHODIMP Save(IStream*, BOOL) override;
  STDMETHODIMP GetSizeMax(ULARGE_INTEGER*) override;
  STDMETHODIMP InitNew() override;

 private:
  LONG references_ = 1;
  HWND view_;
  int control_;  // its number in the log
};
