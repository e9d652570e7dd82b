// The stand-in's one connection point, for the browser's navigation events
// (DWebBrowserEvents2): keeps the sinks advised to it and calls them when the control
// fires an event. It holds no reference to its container, which outlives it.
#pragma once

#include <windows.h>
#include <olectl.h>
#include <ocidl.h>

class EventPoint final : public IConnectionPoint {
 public:
  EventPoint(IConnectionPointContainer* container, int control)
      : container_(container), control_(control) {}

  // Calls every sink's Invoke with the event's arguments (last first, as dispatch passes
  // them).
  void Fire(DISPID event, DISPPARAMS* parameters);
  int Sinks() const;

  STDMETHODIMP QueryInterface(REFIID iid, void** object) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;

  STDMETHODIMP GetConnectionInterface(IID* iid) override;
  STDMETHODIMP GetConnectionPointContainer(IConnectionPointContainer** container) override;
  STDMETHODIMP Advise(IUnknown* sink, DWORD* cookie) override;
  STDMETHODIMP Unadvise(DWORD cookie) override;
  STDMETHODIMP EnumConnections(IEnumConnections** connections) override;

 private:
  static const int kMaxSinks = 4;
  LONG references_ = 1;
  IConnectionPointContainer* container_;
  int control_;  // its number in the log
  IDispatch* sinks_[kMaxSinks] = {};
};
