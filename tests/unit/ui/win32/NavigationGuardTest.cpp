// The browser's navigation events as the control fires them: what the guard lets through,
// cancels and hands to the user's own programs.
#include <gtest/gtest.h>

#include <windows.h>
#include <exdispid.h>
#include <ole2.h>

#include <string>

#include "ui/win32/NavigationGuard.h"

namespace {

std::u16string openedOutside;
int openCount = 0;

void recordOpen(const wchar16* url) {
  openedOutside = url;
  openCount++;
}

// Fires one event with the control's argument layout: arguments last first, the address
// as a BSTR behind a VARIANT reference (BeforeNavigate2) or directly (NewWindow3), Cancel
// as a reference to a VARIANT_BOOL that starts false.
struct Event {
  VARIANT args[7];
  VARIANT url;
  VARIANT_BOOL cancel = VARIANT_FALSE;
  BSTR text = nullptr;

  Event(DISPID member, const wchar_t* address) {
    for (VARIANT& a : args) VariantInit(&a);
    VariantInit(&url);
    text = SysAllocString(address);
    if (member == DISPID_BEFORENAVIGATE2) {
      V_VT(&url) = VT_BSTR;
      V_BSTR(&url) = text;
      V_VT(&args[5]) = VT_BYREF | VT_VARIANT;
      V_VARIANTREF(&args[5]) = &url;
      setCancelAt(0);
      count = 7;
    } else if (member == DISPID_NEWWINDOW3) {
      V_VT(&args[0]) = VT_BSTR;
      V_BSTR(&args[0]) = text;
      setCancelAt(3);
      count = 5;
    } else {
      setCancelAt(0);
      count = 2;
    }
  }
  ~Event() { SysFreeString(text); }

  void setCancelAt(int index) {
    V_VT(&args[index]) = VT_BYREF | VT_BOOL;
    V_BOOLREF(&args[index]) = &cancel;
  }

  HRESULT fire(NavigationGuard* guard, DISPID member) {
    DISPPARAMS parameters = {args, nullptr, count, 0};
    return guard->Invoke(member, IID_NULL, 0, DISPATCH_METHOD, &parameters, nullptr, nullptr,
                         nullptr);
  }

  UINT count = 0;
};

class NavigationGuardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    openedOutside.clear();
    openCount = 0;
    guard_ = NavigationGuard::Create(recordOpen);
    ASSERT_NE(guard_, nullptr);
  }
  void TearDown() override { EXPECT_EQ(guard_->Release(), 0u); }

  NavigationGuard* guard_ = nullptr;
};

TEST_F(NavigationGuardTest, OnlyTheBlankPageStaysAndWebAddressesLeaveForTheUsersBrowser) {
  struct Case {
    DISPID member;
    const wchar_t* url;
    bool cancelled;
    bool openedOutside;
  } cases[] = {
      {DISPID_BEFORENAVIGATE2, L"about:blank", false, false},
      {DISPID_BEFORENAVIGATE2, L"about:blank#terms", false, false},
      {DISPID_BEFORENAVIGATE2, L"https://example.com/help", true, true},
      {DISPID_BEFORENAVIGATE2, L"mailto:support@example.com", true, true},
      {DISPID_BEFORENAVIGATE2, L"file:///C:/Windows/win.ini", true, false},
      {DISPID_BEFORENAVIGATE2, L"C:\\Windows\\notepad.exe", true, false},
      {DISPID_BEFORENAVIGATE2, L"\\\\server\\share\\setup.exe", true, false},
      {DISPID_BEFORENAVIGATE2, L"javascript:alert(1)", true, false},
      {DISPID_NEWWINDOW3, L"http://example.com/", true, true},
      {DISPID_NEWWINDOW3, L"file:///C:/x.html", true, false},
      {DISPID_NEWWINDOW3, L"about:blank", true, false},
      {DISPID_NEWWINDOW2, L"", true, false},
  };
  for (const Case& c : cases) {
    openCount = 0;
    openedOutside.clear();
    Event event(c.member, c.url);
    EXPECT_EQ(event.fire(guard_, c.member), S_OK);
    const std::u16string url(reinterpret_cast<const char16_t*>(c.url));
    EXPECT_EQ(event.cancel == VARIANT_TRUE, c.cancelled) << c.member;
    EXPECT_EQ(openCount, c.openedOutside ? 1 : 0) << c.member;
    if (c.openedOutside) {
      EXPECT_EQ(openedOutside, url);
    }
  }
}

TEST_F(NavigationGuardTest, MalformedEventsChangeNothing) {
  DISPPARAMS none = {nullptr, nullptr, 0, 0};
  EXPECT_EQ(guard_->Invoke(DISPID_BEFORENAVIGATE2, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr,
                           nullptr, nullptr),
            S_OK);
  EXPECT_EQ(guard_->Invoke(DISPID_NEWWINDOW3, IID_NULL, 0, DISPATCH_METHOD, nullptr, nullptr,
                           nullptr, nullptr),
            S_OK);
  // An address that is no text: refused, and nothing opened.
  Event event(DISPID_BEFORENAVIGATE2, L"http://example.com/");
  V_VT(&event.url) = VT_I4;
  event.fire(guard_, DISPID_BEFORENAVIGATE2);
  EXPECT_EQ(event.cancel, VARIANT_TRUE);
  EXPECT_EQ(openCount, 0);
}

TEST_F(NavigationGuardTest, AnswersAsTheBrowsersEventInterface) {
  const IID* answered[] = {&IID_IUnknown, &IID_IDispatch, &DIID_DWebBrowserEvents2};
  for (const IID* iid : answered) {
    void* found = nullptr;
    ASSERT_EQ(guard_->QueryInterface(*iid, &found), S_OK);
    EXPECT_EQ(found, static_cast<IDispatch*>(guard_));
    EXPECT_EQ(guard_->Release(), 1u);
  }
  void* found = nullptr;
  EXPECT_EQ(guard_->QueryInterface(IID_IOleClientSite, &found), E_NOINTERFACE);
  EXPECT_EQ(guard_->QueryInterface(IID_IUnknown, nullptr), E_POINTER);
}

}  // namespace
