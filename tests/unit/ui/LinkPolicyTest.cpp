// Where a click in a shown text may lead.
#include <gtest/gtest.h>

#include "ui/LinkPolicy.h"

namespace {

TEST(LinkPolicy, OnlyTheDocumentStaysAndOnlyWebAndMailGoOutside) {
  struct Case {
    const char16_t* url;
    LinkAction action;
  } cases[] = {
      {u"about:blank", LinkAction::kStay},
      {u"ABOUT:BLANK#licence", LinkAction::kStay},
      {u"about:blankx", LinkAction::kRefuse},
      {u"about:config", LinkAction::kRefuse},
      {u"http://example.com/", LinkAction::kOpenOutside},
      {u"HTTPS://example.com/a?b", LinkAction::kOpenOutside},
      {u"mailto:support@example.com", LinkAction::kOpenOutside},
      {u"http:/example.com", LinkAction::kRefuse},
      {u"file:///C:/Windows/system32/calc.exe", LinkAction::kRefuse},
      {u"C:\\Windows\\notepad.exe", LinkAction::kRefuse},
      {u"\\\\server\\share\\setup.exe", LinkAction::kRefuse},
      {u"javascript:alert(1)", LinkAction::kRefuse},
      {u"res://ieframe.dll/", LinkAction::kRefuse},
      {u"ftp://example.com/", LinkAction::kRefuse},
      {u"", LinkAction::kRefuse},
      {nullptr, LinkAction::kRefuse},
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; i++)
    EXPECT_EQ(ClassifyLink(cases[i].url), cases[i].action) << "case " << i;
}

}  // namespace
