// The stand-in's call log and kept documents (the header says where they go).
#include "CallLog.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const DWORD loadedAt = GetTickCount();

std::string folder() {
  char path[MAX_PATH];
  const DWORD n = GetEnvironmentVariableA("VOK_BROWSER_DIR", path, sizeof path);
  return n > 0 && n < sizeof path ? std::string(path) : std::string();
}

}  // namespace

void LogCall(int control, const char* format, ...) {
  const std::string dir = folder();
  if (dir.empty()) return;
  char line[4096];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  // Opened per line: the module may end at any moment, and every line must be on disk.
  FILE* out = std::fopen((dir + "\\calls.log").c_str(), "ab");
  if (out == nullptr) return;
  std::fprintf(out, "%lu #%d %s\n", static_cast<unsigned long>(GetTickCount() - loadedAt), control,
               line);
  std::fclose(out);
}

const char* ResultName(HRESULT result) {
  switch (result) {
    case S_OK: return "S_OK";
    case S_FALSE: return "S_FALSE";
    case E_NOTIMPL: return "E_NOTIMPL";
    case E_NOINTERFACE: return "E_NOINTERFACE";
    case E_POINTER: return "E_POINTER";
    case E_FAIL: return "E_FAIL";
    case E_INVALIDARG: return "E_INVALIDARG";
    case E_UNEXPECTED: return "E_UNEXPECTED";
    case CONNECT_E_NOCONNECTION: return "CONNECT_E_NOCONNECTION";
    case CONNECT_E_ADVISELIMIT: return "CONNECT_E_ADVISELIMIT";
    case CLASS_E_CLASSNOTAVAILABLE: return "CLASS_E_CLASSNOTAVAILABLE";
  }
  static char hex[16];
  std::snprintf(hex, sizeof hex, "0x%08lx", static_cast<unsigned long>(result));
  return hex;
}

std::string Utf8(const wchar_t* text) {
  if (text == nullptr) return "(null)";
  const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return std::string();
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, &out[0], n, nullptr, nullptr);
  out.resize(static_cast<size_t>(n - 1));
  return out;
}

int SaveDocument(const char* bytes, size_t size) {
  static int count = 0;
  const int n = ++count;
  const std::string dir = folder();
  if (dir.empty()) return n;
  char name[32];
  std::snprintf(name, sizeof name, "\\document-%d.html", n);
  if (FILE* out = std::fopen((dir + name).c_str(), "wb")) {
    if (size > 0) std::fwrite(bytes, 1, size, out);
    std::fclose(out);
  }
  return n;
}

bool DocumentNeverCompletes(int control) {
  char mode[32];
  const DWORD n = GetEnvironmentVariableA("VOK_BROWSER_DOCUMENT", mode, sizeof mode);
  if (n == 0 || n >= sizeof mode) return false;
  if (lstrcmpA(mode, "never") == 0) return true;
  return std::strncmp(mode, "never:", 6) == 0 && std::atoi(mode + 6) == control;
}
