// The members of IWebBrowser2 that the module's host never uses: each call is logged and
// refused, so a host that starts using one shows up in the log.
#include "CallLog.h"
#include "StandInControl.h"

STDMETHODIMP StandInControl::GoBack() { return notUsed("IWebBrowser2.GoBack"); }
STDMETHODIMP StandInControl::GoForward() { return notUsed("IWebBrowser2.GoForward"); }
STDMETHODIMP StandInControl::GoHome() { return notUsed("IWebBrowser2.GoHome"); }
STDMETHODIMP StandInControl::GoSearch() { return notUsed("IWebBrowser2.GoSearch"); }
STDMETHODIMP StandInControl::Refresh() { return notUsed("IWebBrowser2.Refresh"); }
STDMETHODIMP StandInControl::Refresh2(VARIANT*) { return notUsed("IWebBrowser2.Refresh2"); }
STDMETHODIMP StandInControl::Stop() { return notUsed("IWebBrowser2.Stop"); }
STDMETHODIMP StandInControl::get_Application(IDispatch**) {
  return notUsed("IWebBrowser2.get_Application");
}
STDMETHODIMP StandInControl::get_Parent(IDispatch**) { return notUsed("IWebBrowser2.get_Parent"); }
STDMETHODIMP StandInControl::get_Container(IDispatch**) {
  return notUsed("IWebBrowser2.get_Container");
}
STDMETHODIMP StandInControl::get_TopLevelContainer(VARIANT_BOOL*) {
  return notUsed("IWebBrowser2.get_TopLevelContainer");
}
STDMETHODIMP StandInControl::get_Type(BSTR*) { return notUsed("IWebBrowser2.get_Type"); }
STDMETHODIMP StandInControl::get_Left(LONG*) { return notUsed("IWebBrowser2.get_Left"); }
STDMETHODIMP StandInControl::put_Left(LONG) { return notUsed("IWebBrowser2.put_Left"); }
STDMETHODIMP StandInControl::get_Top(LONG*) { return notUsed("IWebBrowser2.get_Top"); }
STDMETHODIMP StandInControl::put_Top(LONG) { return notUsed("IWebBrowser2.put_Top"); }
STDMETHODIMP StandInControl::get_Width(LONG*) { return notUsed("IWebBrowser2.get_Width"); }
STDMETHODIMP StandInControl::put_Width(LONG) { return notUsed("IWebBrowser2.put_Width"); }
STDMETHODIMP StandInControl::get_Height(LONG*) { return notUsed("IWebBrowser2.get_Height"); }
STDMETHODIMP StandInControl::put_Height(LONG) { return notUsed("IWebBrowser2.put_Height"); }
STDMETHODIMP StandInControl::get_LocationName(BSTR*) {
  return notUsed("IWebBrowser2.get_LocationName");
}
STDMETHODIMP StandInControl::Quit() { return notUsed("IWebBrowser2.Quit"); }
STDMETHODIMP StandInControl::ClientToWindow(int*, int*) {
  return notUsed("IWebBrowser2.ClientToWindow");
}
STDMETHODIMP StandInControl::PutProperty(BSTR, VARIANT) {
  return notUsed("IWebBrowser2.PutProperty");
}
STDMETHODIMP StandInControl::GetProperty(BSTR, VARIANT*) {
  return notUsed("IWebBrowser2.GetProperty");
}
STDMETHODIMP StandInControl::get_Name(BSTR*) { return notUsed("IWebBrowser2.get_Name"); }
STDMETHODIMP StandInControl::get_HWND(SHANDLE_PTR*) { return notUsed("IWebBrowser2.get_HWND"); }
STDMETHODIMP StandInControl::get_FullName(BSTR*) { return notUsed("IWebBrowser2.get_FullName"); }
STDMETHODIMP StandInControl::get_Path(BSTR*) { return notUsed("IWebBrowser2.get_Path"); }
STDMETHODIMP StandInControl::get_Visible(VARIANT_BOOL*) {
  return notUsed("IWebBrowser2.get_Visible");
}
STDMETHODIMP StandInControl::put_Visible(VARIANT_BOOL) {
  return notUsed("IWebBrowser2.put_Visible");
}
STDMETHODIMP StandInControl::get_StatusBar(VARIANT_BOOL*) {
  return notUsed("IWebBrowser2.get_StatusBar");
}
STDMETHODIMP StandInControl::put_StatusBar(VARIANT_BOOL) {
  return notUsed("IWebBrowser2.put_StatusBar");
}
STDMETHODIMP StandInControl::get_StatusText(BSTR*) {
  return notUsed("IWebBrowser2.get_StatusText");
}
STDMETHODIMP StandInControl::put_StatusText(BSTR) { return notUsed("IWebBrowser2.put_StatusText"); }
STDMETHODIMP StandInControl::get_ToolBar(int*) { return notUsed("IWebBrowser2.get_ToolBar"); }
STDMETHODIMP StandInControl::put_ToolBar(int) { return notUsed("IWebBrowser2.put_ToolBar"); }
STDMETHODIMP StandInControl::get_MenuBar(VARIANT_BOOL*) {
  return notUsed("IWebBrowser2.get_MenuBar");
}
STDMETHODIMP StandInControl::put_MenuBar(VARIANT_BOOL) {
  return notUsed("IWebBrowser2.put_MenuBar");
}
STDMETHODIMP StandInControl::get_FullScreen(VARIANT_BOOL*) {
  return notUsed("IWebBrowser2.get_FullScreen");
}
STDMETHODIMP StandInControl::put_FullScreen(VARIANT_BOOL) {
  return notUsed("IWebBrowser2.put_FullScreen");
}
STDMETHODIMP StandInControl::Navigate2(VARIANT*, VARIANT*, VARIANT*, VARIANT*, VARIANT*) {
  return notUsed("IWebBrowser2.Navigate2");
}
STDMETHODIMP StandInControl::QueryStatusWB(OLECMDID, OLECMDF*) {
  return notUsed("IWebBrowser2.QueryStatusWB");
}
STDMETHODIMP StandInControl::ExecWB(OLECMDID, OLECMDEXECOPT, VARIANT*, VARIANT*) {
  return notUsed("IWebBrowser2.ExecWB");
}
STDMETHODIMP StandInControl::ShowBrowserBar(VARIANT*, VARIANT*, VARIANT*) {
  return notUsed("IWebBrowser2.ShowBrowserBar");
}
STDMETHODIMP StandInControl::get_Silent(VARIANT_BOOL*) {
  return notUsed("IWebBrowser2.get_Silent");
}
STDMETHODIMP StandInControl::put_Silent(VARIANT_BOOL) { return notUsed("IWebBrowser2.put_Silent"); }
STDMETHODIMP StandInControl::get_RegisterAsBrowser(VARIANT_BOOL*) {
  return notUsed("IWebBrowser2.get_RegisterAsBrowser");
}
STDMETHODIMP StandInControl::put_RegisterAsBrowser(VARIANT_BOOL) {
  return notUsed("IWebBrowser2.put_RegisterAsBrowser");
}
STDMETHODIMP StandInControl::get_RegisterAsDropTarget(VARIANT_BOOL*) {
  return notUsed("IWebBrowser2.get_RegisterAsDropTarget");
}
STDMETHODIMP StandInControl::put_RegisterAsDropTarget(VARIANT_BOOL) {
  return notUsed("IWebBrowser2.put_RegisterAsDropTarget");
}
STDMETHODIMP StandInControl::get_TheaterMode(VARIANT_BOOL*) {
  return notUsed("IWebBrowser2.get_TheaterMode");
}
STDMETHODIMP StandInControl::put_TheaterMode(VARIANT_BOOL) {
  return notUsed("IWebBrowser2.put_TheaterMode");
}
STDMETHODIMP StandInControl::get_AddressBar(VARIANT_BOOL*) {
  return notUsed("IWebBrowser2.get_AddressBar");
}
STDMETHODIMP StandInControl::put_AddressBar(VARIANT_BOOL) {
  return notUsed("IWebBrowser2.put_AddressBar");
}
STDMETHODIMP StandInControl::get_Resizable(VARIANT_BOOL*) {
  return notUsed("IWebBrowser2.get_Resizable");
}
STDMETHODIMP StandInControl::put_Resizable(VARIANT_BOOL) {
  return notUsed("IWebBrowser2.put_Resizable");
}
