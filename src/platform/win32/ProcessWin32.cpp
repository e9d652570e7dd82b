// The process on Win32: command line, module name, environment, current and temporary
// folders, full path names, ticks, sleeping and exit. Every text result is terminated and
// is reported as a failure when the system would have needed more room.
#include "platform/win32/Win32Api.h"

namespace plat {

static DWORD clampToDword(size_t size) {
  return size > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<DWORD>(size);
}

// The system functions below return the length without the terminator when the text fit,
// and the size they would need (or 0 on failure) otherwise.
static bool fitted(DWORD result, char* dest, size_t destSize) {
  if (result != 0 && result < destSize) return true;
  if (destSize) dest[0] = 0;
  return false;
}

const char* commandLine() { return GetCommandLineA(); }

bool moduleFileName(char* dest, size_t destSize) {
  if (destSize == 0) return false;
  const DWORD size = clampToDword(destSize);
  const DWORD n = GetModuleFileNameA(nullptr, dest, size);
  // A cut name fills the buffer, and older systems leave it without a terminator.
  return fitted(n < size ? n : 0, dest, destSize);
}

bool getEnv(const char* name, char* dest, size_t destSize) {
  if (destSize == 0) return false;
  SetLastError(NO_ERROR);
  const DWORD n = GetEnvironmentVariableA(name, dest, clampToDword(destSize));
  if (n == 0 && GetLastError() == NO_ERROR) {  // present with an empty value
    dest[0] = 0;
    return true;
  }
  return fitted(n, dest, destSize);
}

bool setEnv(const char* name, const char* value) {
  return SetEnvironmentVariableA(name, value) != 0;
}

bool currentDirectory(char* dest, size_t destSize) {
  return fitted(GetCurrentDirectoryA(clampToDword(destSize), dest), dest, destSize);
}

bool setCurrentDirectory(const char* name) { return SetCurrentDirectoryA(name) != 0; }

bool tempPath(char* dest, size_t destSize) {
  return fitted(GetTempPathA(clampToDword(destSize), dest), dest, destSize);
}

bool fullPathName(const char* name, char* dest, size_t destSize) {
  return fitted(GetFullPathNameA(name, clampToDword(destSize), dest, nullptr), dest, destSize);
}

uint32_t tickCount() { return GetTickCount(); }

uint64_t steadyMicros() {
  LARGE_INTEGER now, frequency;
  if (!QueryPerformanceFrequency(&frequency) || !QueryPerformanceCounter(&now) || frequency.QuadPart <= 0)
    return uint64_t(GetTickCount()) * 1000;
  const uint64_t ticks = uint64_t(now.QuadPart), perSecond = uint64_t(frequency.QuadPart);
  return ticks / perSecond * 1000000 + ticks % perSecond * 1000000 / perSecond;
}

void sleepMs(uint32_t ms) { Sleep(ms); }

void exitProcess(int code) {
  ExitProcess(static_cast<UINT>(code));
  __builtin_unreachable();
}

void keepRunningPastSizeLimit() {}

}  // namespace plat
