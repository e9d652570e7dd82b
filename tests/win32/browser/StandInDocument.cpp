// The stand-in's document (the header says what it does with a stream).
#include "StandInDocument.h"

#include <string>

#include "CallLog.h"

namespace {

// The document as the user would read its source: UTF-8 behind its mark shown as such,
// anything else as ANSI. Line ends become the edit control's.
void show(HWND view, const std::string& bytes) {
  if (view == nullptr) return;
  std::string text = bytes;
  UINT codePage = CP_ACP;
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) {
    text.erase(0, 3);
    codePage = CP_UTF8;
  }
  std::string lines;
  for (char c : text) {
    if (c == '\n') lines += '\r';
    if (c != '\r') lines += c;
  }
  const int n = MultiByteToWideChar(codePage, 0, lines.c_str(), -1, nullptr, 0);
  if (n <= 0) return;
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(codePage, 0, lines.c_str(), -1, &wide[0], n);
  SetWindowTextW(view, wide.c_str());
}

}  // namespace

STDMETHODIMP StandInDocument::QueryInterface(REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  const char* name = nullptr;
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch)) {
    *object = static_cast<IDispatch*>(this);
    name = IsEqualIID(iid, IID_IUnknown) ? "IUnknown" : "IDispatch";
  } else if (IsEqualIID(iid, IID_IPersistStreamInit)) {
    *object = static_cast<IPersistStreamInit*>(this);
    name = "IPersistStreamInit";
  } else {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  AddRef();
  LogCall(control_, "document.QueryInterface(%s) -> S_OK", name);
  return S_OK;
}

STDMETHODIMP_(ULONG) StandInDocument::AddRef() { return static_cast<ULONG>(++references_); }

STDMETHODIMP_(ULONG) StandInDocument::Release() {
  const LONG left = --references_;
  if (left == 0) delete this;
  return static_cast<ULONG>(left);
}

STDMETHODIMP StandInDocument::GetTypeInfoCount(UINT* count) {
  if (count != nullptr) *count = 0;
  return S_OK;
}

STDMETHODIMP StandInDocument::GetTypeInfo(UINT, LCID, ITypeInfo**) { return E_NOTIMPL; }

STDMETHODIMP StandInDocument::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) {
  return DISP_E_UNKNOWNNAME;
}

STDMETHODIMP StandInDocument::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*,
                                     EXCEPINFO*, UINT*) {
  return DISP_E_MEMBERNOTFOUND;
}

STDMETHODIMP StandInDocument::GetClassID(CLSID* id) {
  if (id != nullptr) *id = CLSID_NULL;
  LogCall(control_, "document.GetClassID -> E_NOTIMPL");
  return E_NOTIMPL;
}

STDMETHODIMP StandInDocument::IsDirty() {
  LogCall(control_, "document.IsDirty -> S_FALSE");
  return S_FALSE;
}

STDMETHODIMP StandInDocument::Load(IStream* stream) {
  if (stream == nullptr) {
    LogCall(control_, "document.Load(none) -> E_POINTER");
    return E_POINTER;
  }
  std::string bytes;
  char chunk[4096];
  ULONG got = 0;
  while (SUCCEEDED(stream->Read(chunk, sizeof chunk, &got)) && got > 0)
    bytes.append(chunk, got);
  const int n = SaveDocument(bytes.data(), bytes.size());
  show(view_, bytes);
  LogCall(control_, "document.Load(stream) -> S_OK, %lu bytes kept as document-%d.html",
          static_cast<unsigned long>(bytes.size()), n);
  return S_OK;
}

STDMETHODIMP StandInDocument::Save(IStream*, BOOL) {
  LogCall(control_, "document.Save -> E_NOTIMPL");
  return E_NOTIMPL;
}

STDMETHODIMP StandInDocument::GetSizeMax(ULARGE_INTEGER*) {
  LogCall(control_, "document.GetSizeMax -> E_NOTIMPL");
  return E_NOTIMPL;
}

STDMETHODIMP StandInDocument::InitNew() {
  if (view_ != nullptr) SetWindowTextW(view_, L"");
  LogCall(control_, "document.InitNew -> S_OK");
  return S_OK;
}
