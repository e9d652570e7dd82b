// UTF-8 to a Windows code page: the system's own converter (iconv on POSIX,
// WideCharToMultiByte on Windows), with "?" for what the code page cannot hold.
#include "CodePage.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>

#include <algorithm>
#endif

namespace vokpack {

namespace {

constexpr int kUtf8CodePage = 65001;

#ifndef _WIN32
// Length of the UTF-8 sequence starting with lead (1 for a stray byte).
size_t sequenceLength(unsigned char lead) {
  if (lead >= 0xF0 && lead < 0xF8) return 4;
  if (lead >= 0xE0) return lead < 0xF0 ? 3 : 1;
  if (lead >= 0xC0) return 2;
  return 1;
}

std::string iconvName(int codePage) { return "CP" + std::to_string(codePage); }
#endif

}  // namespace

#ifdef _WIN32

bool knownCodePage(int codePage) { return codePage == kUtf8CodePage || IsValidCodePage(codePage); }

bool utf8ToCodePage(const std::string& utf8, int codePage, std::string& out) {
  out.clear();
  if (utf8.empty()) return true;
  const int n = static_cast<int>(utf8.size());
  const int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), n, nullptr, 0);
  if (units <= 0) {
    out.assign(utf8.size(), '?');
    return false;
  }
  std::wstring wide(units, L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), n, &wide[0], units);
  if (codePage == kUtf8CodePage) {
    out = utf8;
    return true;
  }
  BOOL lost = FALSE;
  const int size = WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, wide.data(), units, nullptr, 0, "?", &lost);
  out.assign(size, '\0');
  WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, wide.data(), units, &out[0], size, "?", &lost);
  return !lost;
}

#else

bool knownCodePage(int codePage) {
  if (codePage == kUtf8CodePage) return true;
  iconv_t cd = iconv_open(iconvName(codePage).c_str(), "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  iconv_close(cd);
  return true;
}

bool utf8ToCodePage(const std::string& utf8, int codePage, std::string& out) {
  out.clear();
  const bool toUtf8 = codePage == kUtf8CodePage;
  iconv_t cd = iconv_open(toUtf8 ? "UTF-8" : iconvName(codePage).c_str(), "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    out.assign(utf8.size(), '?');
    return false;
  }
  bool complete = true;
  size_t at = 0;
  while (at < utf8.size()) {
    // One character at a time, so that a character the code page lacks costs only itself.
    const size_t length = std::min(sequenceLength(static_cast<unsigned char>(utf8[at])), utf8.size() - at);
    char in[4], converted[16];
    std::copy(utf8.begin() + at, utf8.begin() + at + length, in);
    char* inPtr = in;
    char* outPtr = converted;
    size_t inLeft = length, outLeft = sizeof converted;
    if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1)) {
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
      out += '?';
      complete = false;
    } else {
      out.append(converted, outPtr);
    }
    at += length;
  }
  iconv_close(cd);
  return complete;
}

#endif

}  // namespace vokpack
