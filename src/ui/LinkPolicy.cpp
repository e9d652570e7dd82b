// Which links leave the document, and how.
#include "ui/LinkPolicy.h"

namespace {

// prefix is lower-case ASCII.
bool startsWithNoCase(const wchar16* text, const char* prefix) {
  for (; *prefix; ++text, ++prefix) {
    wchar16 c = *text;
    if (c >= 'A' && c <= 'Z') c = static_cast<wchar16>(c - 'A' + 'a');
    if (c != static_cast<wchar16>(*prefix)) return false;
  }
  return true;
}

}  // namespace

LinkAction ClassifyLink(const wchar16* url) {
  if (url == nullptr) return LinkAction::kRefuse;
  if (startsWithNoCase(url, "about:blank") && (url[11] == 0 || url[11] == '#'))
    return LinkAction::kStay;
  static const char* const kOutside[] = {"http://", "https://", "mailto:"};
  for (const char* scheme : kOutside)
    if (startsWithNoCase(url, scheme)) return LinkAction::kOpenOutside;
  return LinkAction::kRefuse;
}
