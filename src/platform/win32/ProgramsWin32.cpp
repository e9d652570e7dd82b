// The installer's programs on Win32: ShellExecuteExA with the script's verb and
// parameters, the wait that keeps the (hidden) dialog's messages from piling up, and the
// environment expansion and folder removal the script actions use.
#include "platform/win32/Win32Api.h"

#include <shellapi.h>
#include <string.h>

namespace plat {

bool expandEnvironment(const char* src, char* dest, size_t destSize) {
  if (destSize == 0) return false;
  const DWORD size = destSize > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<DWORD>(destSize);
  const DWORD needed = ExpandEnvironmentStringsA(src, dest, size);
  if (needed != 0 && needed <= size) return true;
  dest[0] = 0;
  return false;
}

bool slashStartsSwitches() { return true; }

bool startProgram(const StartRequest& request, ProcessHandle* process, bool* document) {
  *process = kNoProcess;
  const char* dot = strrchr(request.file, '.');
  *document = dot == nullptr || strchr(dot, '\\') != nullptr || lstrcmpiA(dot, ".exe") != 0;
  SHELLEXECUTEINFOA info;
  memset(&info, 0, sizeof info);
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_CONNECTNETDRV | SEE_MASK_FLAG_DDEWAIT;
  if (!request.systemReportsErrors) info.fMask |= SEE_MASK_FLAG_NO_UI;
  info.nShow = SW_SHOWNORMAL;
  info.lpVerb = request.verb;
  info.lpFile = request.file;
  info.lpParameters =
      request.parameters != nullptr && request.parameters[0] != 0 ? request.parameters : nullptr;
  if (!ShellExecuteExA(&info)) return false;
  *process = reinterpret_cast<ProcessHandle>(info.hProcess);
  return true;
}

void waitForProgram(ProcessHandle process) {
  HANDLE h = reinterpret_cast<HANDLE>(process);
  if (h == nullptr) return;
  WaitForInputIdle(h, 2000);
  // Messages for the hidden dialog are dropped, not dispatched: it must not react
  // (a second Install, a Cancel) while the program runs.
  while (WaitForSingleObject(h, 100) == WAIT_TIMEOUT) {
    MSG message;
    PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE);
  }
}

void closeProgram(ProcessHandle process) {
  if (process != kNoProcess) CloseHandle(reinterpret_cast<HANDLE>(process));
}

bool removeTree(const char* name) {
  char names[kNameSize + 1];
  const size_t length = strlen(name);
  if (length == 0 || length >= kNameSize) return false;
  memcpy(names, name, length);
  names[length] = names[length + 1] = 0;  // the operation takes a list of names
  SHFILEOPSTRUCTA operation;
  memset(&operation, 0, sizeof operation);
  operation.wFunc = FO_DELETE;
  operation.pFrom = names;
  operation.fFlags = FOF_SILENT | FOF_NOCONFIRMATION;
  return SHFileOperationA(&operation) == 0 && !operation.fAnyOperationsAborted;
}

bool isLink(const char* name) {
  const DWORD attributes = GetFileAttributesA(name);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

}  // namespace plat
