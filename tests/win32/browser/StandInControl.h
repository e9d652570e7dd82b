// The stand-in browser control: the object the module creates as "Shell.Explorer" in the
// dialog tests. It offers what the module's host uses of a web browser control (the OLE
// object and in-place object, the browser's navigation and document, stream loading, the
// navigation events) and logs every call (CallLog.h). It activates in place as a real
// control does, asking its site for the window and rectangle, shows the document it was
// given as text in a child window, and fires navigation events when the test tells its
// window to (StandInWindow.h).
#pragma once

#include <windows.h>
#include <exdisp.h>
#include <ocidl.h>

#include <string>

class EventPoint;
class StandInDocument;

class StandInControl final : public IOleObject,
                             public IOleInPlaceObject,
                             public IWebBrowser2,
                             public IPersistStreamInit,
                             public IConnectionPointContainer {
 public:
  StandInControl();

  // What the test's commands ask for (StandInWindow.h): a click on a link to url, or the
  // page asking for a new window on url. True when the control was told to cancel.
  bool UserNavigates(const wchar_t* url);
  bool PageOpensWindow(const wchar_t* url);
  // The user asks for the context menu: a control lets its site's IDocHostUIHandler
  // show one (or none) and shows its own when the site has no such handler.
  void ContextMenu();
  // The blank page completes (posted by Navigate).
  void CompleteNavigation();
  void WindowGone() { window_ = nullptr; view_ = nullptr; }
  int Number() const { return number_; }

  // IUnknown
  STDMETHODIMP QueryInterface(REFIID iid, void** object) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;

  // IOleObject
  STDMETHODIMP SetClientSite(IOleClientSite* site) override;
  STDMETHODIMP GetClientSite(IOleClientSite** site) override;
  STDMETHODIMP SetHostNames(LPCOLESTR, LPCOLESTR) override;
  STDMETHODIMP Close(DWORD saveOption) override;
  STDMETHODIMP SetMoniker(DWORD, IMoniker*) override;
  STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker**) override;
  STDMETHODIMP InitFromData(IDataObject*, BOOL, DWORD) override;
  STDMETHODIMP GetClipboardData(DWORD, IDataObject**) override;
  STDMETHODIMP DoVerb(LONG verb, LPMSG message, IOleClientSite* site, LONG index, HWND parent,
                      LPCRECT rect) override;
  STDMETHODIMP EnumVerbs(IEnumOLEVERB**) override;
  STDMETHODIMP Update() override;
  STDMETHODIMP IsUpToDate() override;
  STDMETHODIMP GetUserClassID(CLSID*) override;
  STDMETHODIMP GetUserType(DWORD, LPOLESTR*) override;
  STDMETHODIMP SetExtent(DWORD, SIZEL*) override;
  STDMETHODIMP GetExtent(DWORD, SIZEL*) override;
  STDMETHODIMP Advise(IAdviseSink*, DWORD*) override;
  STDMETHODIMP Unadvise(DWORD) override;
  STDMETHODIMP EnumAdvise(IEnumSTATDATA**) override;
  STDMETHODIMP GetMiscStatus(DWORD, DWORD*) override;
  STDMETHODIMP SetColorScheme(LOGPALETTE*) override;

  // IOleInPlaceObject
  STDMETHODIMP GetWindow(HWND* window) override;
  STDMETHODIMP ContextSensitiveHelp(BOOL) override;
  STDMETHODIMP InPlaceDeactivate() override;
  STDMETHODIMP UIDeactivate() override;
  STDMETHODIMP SetObjectRects(LPCRECT position, LPCRECT clip) override;
  STDMETHODIMP ReactivateAndUndo() override;

  // IPersistStreamInit (of the control itself)
  STDMETHODIMP GetClassID(CLSID* id) override;
  STDMETHODIMP IsDirty() override;
  STDMETHODIMP Load(IStream*) override;
  STDMETHODIMP Save(IStream*, BOOL) override;
  STDMETHODIMP GetSizeMax(ULARGE_INTEGER*) override;
  STDMETHODIMP InitNew() override;

  // IConnectionPointContainer
  STDMETHODIMP EnumConnectionPoints(IEnumConnectionPoints** points) override;
  STDMETHODIMP FindConnectionPoint(REFIID iid, IConnectionPoint** point) override;

  // IDispatch of IWebBrowser2
  STDMETHODIMP GetTypeInfoCount(UINT* count) override;
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override;
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override;
  STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override;

  // IWebBrowser: what the host uses, then the rest (StandInBrowserStubs.cpp)
  STDMETHODIMP Navigate(BSTR url, VARIANT* flags, VARIANT* frame, VARIANT* postData,
                        VARIANT* headers) override;
  STDMETHODIMP get_Document(IDispatch** document) override;
  STDMETHODIMP put_Offline(VARIANT_BOOL offline) override;
  STDMETHODIMP get_Offline(VARIANT_BOOL* offline) override;
  STDMETHODIMP get_LocationURL(BSTR* url) override;
  STDMETHODIMP get_Busy(VARIANT_BOOL* busy) override;
  STDMETHODIMP get_ReadyState(READYSTATE* state) override;

  STDMETHODIMP GoBack() override;
  STDMETHODIMP GoForward() override;
  STDMETHODIMP GoHome() override;
  STDMETHODIMP GoSearch() override;
  STDMETHODIMP Refresh() override;
  STDMETHODIMP Refresh2(VARIANT*) override;
  STDMETHODIMP Stop() override;
  STDMETHODIMP get_Application(IDispatch**) override;
  STDMETHODIMP get_Parent(IDispatch**) override;
  STDMETHODIMP get_Container(IDispatch**) override;
  STDMETHODIMP get_TopLevelContainer(VARIANT_BOOL*) override;
  STDMETHODIMP get_Type(BSTR*) override;
  STDMETHODIMP get_Left(LONG*) override;
  STDMETHODIMP put_Left(LONG) override;
  STDMETHODIMP get_Top(LONG*) override;
  STDMETHODIMP put_Top(LONG) override;
  STDMETHODIMP get_Width(LONG*) override;
  STDMETHODIMP put_Width(LONG) override;
  STDMETHODIMP get_Height(LONG*) override;
  STDMETHODIMP put_Height(LONG) override;
  STDMETHODIMP get_LocationName(BSTR*) override;
  STDMETHODIMP Quit() override;
  STDMETHODIMP ClientToWindow(int*, int*) override;
  STDMETHODIMP PutProperty(BSTR, VARIANT) override;
  STDMETHODIMP GetProperty(BSTR, VARIANT*) override;
  STDMETHODIMP get_Name(BSTR*) override;
  STDMETHODIMP get_HWND(SHANDLE_PTR*) override;
  STDMETHODIMP get_FullName(BSTR*) override;
  STDMETHODIMP get_Path(BSTR*) override;
  STDMETHODIMP get_Visible(VARIANT_BOOL*) override;
  STDMETHODIMP put_Visible(VARIANT_BOOL) override;
  STDMETHODIMP get_StatusBar(VARIANT_BOOL*) override;
  STDMETHODIMP put_StatusBar(VARIANT_BOOL) override;
  STDMETHODIMP get_StatusText(BSTR*) override;
  STDMETHODIMP put_StatusText(BSTR) override;
  STDMETHODIMP get_ToolBar(int*) override;
  STDMETHODIMP put_ToolBar(int) override;
  STDMETHODIMP get_MenuBar(VARIANT_BOOL*) override;
  STDMETHODIMP put_MenuBar(VARIANT_BOOL) override;
  STDMETHODIMP get_FullScreen(VARIANT_BOOL*) override;
  STDMETHODIMP put_FullScreen(VARIANT_BOOL) override;
  STDMETHODIMP Navigate2(VARIANT*, VARIANT*, VARIANT*, VARIANT*, VARIANT*) override;
  STDMETHODIMP QueryStatusWB(OLECMDID, OLECMDF*) override;
  STDMETHODIMP ExecWB(OLECMDID, OLECMDEXECOPT, VARIANT*, VARIANT*) override;
  STDMETHODIMP ShowBrowserBar(VARIANT*, VARIANT*, VARIANT*) override;
  STDMETHODIMP get_Silent(VARIANT_BOOL*) override;
  STDMETHODIMP put_Silent(VARIANT_BOOL) override;
  STDMETHODIMP get_RegisterAsBrowser(VARIANT_BOOL*) override;
  STDMETHODIMP put_RegisterAsBrowser(VARIANT_BOOL) override;
  STDMETHODIMP get_RegisterAsDropTarget(VARIANT_BOOL*) override;
  STDMETHODIMP put_RegisterAsDropTarget(VARIANT_BOOL) override;
  STDMETHODIMP get_TheaterMode(VARIANT_BOOL*) override;
  STDMETHODIMP put_TheaterMode(VARIANT_BOOL) override;
  STDMETHODIMP get_AddressBar(VARIANT_BOOL*) override;
  STDMETHODIMP put_AddressBar(VARIANT_BOOL) override;
  STDMETHODIMP get_Resizable(VARIANT_BOOL*) override;
  STDMETHODIMP put_Resizable(VARIANT_BOOL) override;

 private:
  static int made;  // controls made by the process

  ~StandInControl();

  HRESULT notUsed(const char* call);
  HRESULT activateInPlace(IOleClientSite* site, HWND parent);
  void deactivateInPlace();
  // Fires BeforeNavigate2 for url; true when a sink cancelled it.
  bool beforeNavigate(const wchar_t* url);
  void completed(DISPID event, const wchar_t* url);
  void navigateTo(const wchar_t* url);

  LONG references_ = 1;
  int number_;                            // in the log: 1 for the first of the process
  IOleClientSite* site_ = nullptr;        // from SetClientSite
  IOleInPlaceSite* inPlaceSite_ = nullptr;  // while active in place
  HWND window_ = nullptr;                 // the control's window while active in place
  HWND view_ = nullptr;                   // its child that shows the document
  EventPoint* events_ = nullptr;
  StandInDocument* document_ = nullptr;   // once a navigation has completed
  std::wstring location_;                 // the page shown (or being loaded)
  bool pending_ = false;                  // a navigation is waiting to complete
  bool offline_ = false;
};
