// The stand-in browser as an in-process COM server: the class factory behind the
// stand-in's class identifier, which the dialog tests register in their Wine prefix as
// the class of "Shell.Explorer" (tests/win32/browser-cases.sh).
#include <windows.h>
#include <ole2.h>

#include "CallLog.h"
#include "StandInControl.h"
#include "StandInWindow.h"

namespace {

// {6B1E29C4-5F0A-4D3B-9C71-2E8A4F5D0B93}
const CLSID kStandInClassId = {0x6b1e29c4, 0x5f0a, 0x4d3b, {0x9c, 0x71, 0x2e, 0x8a, 0x4f, 0x5d, 0x0b, 0x93}};

class Factory final : public IClassFactory {
 public:
  STDMETHODIMP QueryInterface(REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IClassFactory)) {
      *object = static_cast<IClassFactory*>(this);
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  // One static factory for the process.
  STDMETHODIMP_(ULONG) AddRef() override { return 2; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }

  STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (outer != nullptr) {
      LogCall(0, "create with an outer object -> CLASS_E_NOAGGREGATION");
      return CLASS_E_NOAGGREGATION;
    }
    StandInControl* control = new StandInControl();
    LogCall(control->Number(), "create");
    const HRESULT result = control->QueryInterface(iid, object);
    control->Release();
    return result;
  }
  STDMETHODIMP LockServer(BOOL) override { return S_OK; }
};

Factory factory;

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    SetStandInModule(module);
    DisableThreadLibraryCalls(module);
  }
  return TRUE;
}

extern "C" HRESULT WINAPI DllGetClassObject(REFCLSID id, REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  if (!IsEqualCLSID(id, kStandInClassId)) return CLASS_E_CLASSNOTAVAILABLE;
  return factory.QueryInterface(iid, object);
}

// The stand-in stays loaded until the process ends: its log and window class go with it.
extern "C" HRESULT WINAPI DllCanUnloadNow() { return S_FALSE; }
