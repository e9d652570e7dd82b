// The browser control's container site, driven the way the control drives it.
#include <gtest/gtest.h>

#include <windows.h>
#include <ole2.h>

#include "ui/win32/BrowserSite.h"

namespace {

// Stands in for the browser control: counts the references the site gives back.
struct FakeControl : IUnknown {
  LONG references = 1;
  STDMETHODIMP QueryInterface(REFIID, void** object) override {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(++references); }
  STDMETHODIMP_(ULONG) Release() override { return static_cast<ULONG>(--references); }
};

// A real window to host the site (message-only: the unit tests run without a display),
// destroyed with the fixture unless a test does it first.
class BrowserSiteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = CreateWindowExA(0, "STATIC", "", WS_POPUP, 10, 20, 300, 200, HWND_MESSAGE, nullptr,
                              GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(window_, nullptr);
    site_ = BrowserSite::Create(window_);
    ASSERT_NE(site_, nullptr);
  }
  void TearDown() override {
    if (site_ != nullptr) {
      EXPECT_EQ(site_->Release(), 0u);
    }
    if (window_ != nullptr) DestroyWindow(window_);
  }

  char* at(int step) const { return reinterpret_cast<char*>(site_) + step * sizeof(void*); }
  IOleClientSite* clientSite() const { return reinterpret_cast<IOleClientSite*>(at(0)); }
  IOleInPlaceSite* inPlaceSite() const { return reinterpret_cast<IOleInPlaceSite*>(at(1)); }
  IOleInPlaceFrame* frame() const { return reinterpret_cast<IOleInPlaceFrame*>(at(2)); }
  IDispatch* dispatch() const { return reinterpret_cast<IDispatch*>(at(3)); }

  HWND window_ = nullptr;
  BrowserSite* site_ = nullptr;
};

TEST_F(BrowserSiteTest, AnswersTheFourInterfacesAndIUnknownFromEveryInterface) {
  struct Case {
    const IID* iid;
    int step;  // where the interface table pointer lies in the object
  } cases[] = {
      {&IID_IUnknown, 0},         {&IID_IOleClientSite, 0}, {&IID_IOleInPlaceSite, 1},
      {&IID_IOleInPlaceFrame, 2}, {&IID_IDispatch, 3},
  };
  IUnknown* entries[] = {clientSite(), inPlaceSite(), frame(), dispatch()};
  for (IUnknown* entry : entries) {
    for (const Case& c : cases) {
      void* found = nullptr;
      ASSERT_EQ(entry->QueryInterface(*c.iid, &found), S_OK) << c.step;
      EXPECT_EQ(found, at(c.step)) << c.step;
      EXPECT_EQ(site_->Release(), 1u) << "the answer came with a reference of its own";
    }
  }
}

TEST_F(BrowserSiteTest, RefusesEveryOtherInterfaceAndAMissingOutput) {
  const IID* refused[] = {&IID_IOleWindow, &IID_IOleInPlaceUIWindow, &IID_IOleObject,
                          &IID_IOleContainer, &IID_IStream, &IID_IClassFactory};
  for (const IID* iid : refused) {
    void* found = reinterpret_cast<void*>(1);
    EXPECT_EQ(frame()->QueryInterface(*iid, &found), E_NOINTERFACE);
    EXPECT_EQ(found, nullptr);
  }
  EXPECT_EQ(dispatch()->QueryInterface(IID_IUnknown, nullptr), E_POINTER);
  EXPECT_EQ(site_->AddRef(), 2u) << "no reference was added by the refusals";
  EXPECT_EQ(site_->Release(), 1u);
}

TEST_F(BrowserSiteTest, LastReleaseReleasesTheControlOnce) {
  FakeControl control;
  control.AddRef();  // the site's reference
  site_->setControl(&control);
  EXPECT_EQ(inPlaceSite()->AddRef(), 2u);
  EXPECT_EQ(dispatch()->Release(), 1u);
  EXPECT_EQ(control.references, 2);
  EXPECT_EQ(frame()->Release(), 0u);
  site_ = nullptr;
  EXPECT_EQ(control.references, 1);
}

TEST_F(BrowserSiteTest, OperationsGiveTheirFixedResults) {
  BORDERWIDTHS border = {};
  RECT rect = {};
  SIZE size = {};
  struct Case {
    const char* name;
    HRESULT got;
    HRESULT expected;
  } cases[] = {
      {"SaveObject", clientSite()->SaveObject(), E_NOTIMPL},
      {"GetMoniker", clientSite()->GetMoniker(0, 0, nullptr), E_NOTIMPL},
      {"GetContainer", clientSite()->GetContainer(nullptr), E_NOINTERFACE},
      {"ShowObject", clientSite()->ShowObject(), S_OK},
      {"OnShowWindow", clientSite()->OnShowWindow(TRUE), S_OK},
      {"RequestNewObjectLayout", clientSite()->RequestNewObjectLayout(), E_NOTIMPL},
      {"site ContextSensitiveHelp", inPlaceSite()->ContextSensitiveHelp(TRUE), E_NOTIMPL},
      {"frame ContextSensitiveHelp", frame()->ContextSensitiveHelp(TRUE), E_NOTIMPL},
      {"CanInPlaceActivate", inPlaceSite()->CanInPlaceActivate(), S_OK},
      {"OnInPlaceActivate", inPlaceSite()->OnInPlaceActivate(), S_OK},
      {"OnUIActivate", inPlaceSite()->OnUIActivate(), S_OK},
      {"Scroll", inPlaceSite()->Scroll(size), E_NOTIMPL},
      {"OnUIDeactivate", inPlaceSite()->OnUIDeactivate(FALSE), E_NOTIMPL},
      {"OnInPlaceDeactivate", inPlaceSite()->OnInPlaceDeactivate(), S_OK},
      {"DiscardUndoState", inPlaceSite()->DiscardUndoState(), E_NOTIMPL},
      {"DeactivateAndUndo", inPlaceSite()->DeactivateAndUndo(), E_NOTIMPL},
      {"OnPosRectChange", inPlaceSite()->OnPosRectChange(&rect), S_OK},
      {"GetBorder", frame()->GetBorder(&rect), E_NOTIMPL},
      {"RequestBorderSpace", frame()->RequestBorderSpace(&border), E_NOTIMPL},
      {"SetBorderSpace", frame()->SetBorderSpace(&border), E_NOTIMPL},
      {"SetActiveObject", frame()->SetActiveObject(nullptr, nullptr), E_NOTIMPL},
      {"InsertMenus", frame()->InsertMenus(nullptr, nullptr), E_NOTIMPL},
      {"SetMenu", frame()->SetMenu(nullptr, nullptr, nullptr), E_NOTIMPL},
      {"RemoveMenus", frame()->RemoveMenus(nullptr), E_NOTIMPL},
      {"SetStatusText", frame()->SetStatusText(L"status"), S_OK},
      {"EnableModeless", frame()->EnableModeless(TRUE), E_NOTIMPL},
      {"TranslateAccelerator", frame()->TranslateAccelerator(nullptr, 0), S_OK},
      {"GetTypeInfoCount", dispatch()->GetTypeInfoCount(nullptr), E_NOTIMPL},
      {"GetTypeInfo", dispatch()->GetTypeInfo(0, 0, nullptr), E_NOTIMPL},
      {"Invoke", dispatch()->Invoke(1, IID_NULL, 0, DISPATCH_METHOD, nullptr, nullptr, nullptr,
                                    nullptr),
       DISP_E_MEMBERNOTFOUND},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.expected) << c.name;

  LPOLESTR name = const_cast<LPOLESTR>(L"Anything");
  DISPID id = 7;
  EXPECT_EQ(dispatch()->GetIDsOfNames(IID_NULL, &name, 1, 0, &id), DISP_E_UNKNOWNNAME);
  EXPECT_EQ(id, DISPID_UNKNOWN);
}

TEST_F(BrowserSiteTest, WindowContextIsTheHostWindowsClientAreaWithTheSiteAsFrame) {
  IOleInPlaceFrame* givenFrame = nullptr;
  IOleInPlaceUIWindow* document = reinterpret_cast<IOleInPlaceUIWindow*>(1);
  RECT position = {}, clip = {};
  OLEINPLACEFRAMEINFO info = {};
  ASSERT_EQ(inPlaceSite()->GetWindowContext(&givenFrame, &document, &position, &clip, &info),
            S_OK);
  EXPECT_EQ(givenFrame, frame());
  EXPECT_EQ(site_->Release(), 1u) << "the frame came with a reference of its own";
  EXPECT_EQ(document, nullptr);
  for (const RECT& r : {position, clip}) {
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, 300);
    EXPECT_EQ(r.bottom, 200);
  }
  EXPECT_EQ(info.cb, sizeof(OLEINPLACEFRAMEINFO));
  if (sizeof(void*) == 4) {
    EXPECT_EQ(info.cb, 20u);
  }
  EXPECT_FALSE(info.fMDIApp);
  EXPECT_EQ(info.hwndFrame, window_);
  EXPECT_EQ(info.haccel, nullptr);
  EXPECT_EQ(info.cAccelEntries, 0u);
}

TEST_F(BrowserSiteTest, GetWindowGivesTheHostWindowOnlyWhileItExists) {
  HWND got = nullptr;
  EXPECT_EQ(inPlaceSite()->GetWindow(&got), S_OK);
  EXPECT_EQ(got, window_);
  got = nullptr;
  EXPECT_EQ(frame()->GetWindow(&got), S_OK);
  EXPECT_EQ(got, window_);

  DestroyWindow(window_);
  window_ = nullptr;
  got = reinterpret_cast<HWND>(1);
  EXPECT_EQ(inPlaceSite()->GetWindow(&got), S_FALSE);
  EXPECT_EQ(frame()->GetWindow(&got), S_FALSE);
  EXPECT_EQ(got, reinterpret_cast<HWND>(1)) << "no output without a window";
}

TEST_F(BrowserSiteTest, PositionRectangleStartsEmpty) {
  const RECT& rect = site_->rect();
  EXPECT_EQ(rect.left | rect.top | rect.right | rect.bottom, 0);
}

}  // namespace
