// The installer's programs on Win32: ShellExecuteExA with the script's verb and
// parameters, the wait that keeps the (hidden) dialog's messages from piling up, and the
// environment expansion and the folder removal (never through a link) the script
// actions use.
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

namespace {

// Removes one entry found in a folder scan: a reparse point (junction, symbolic link) as
// the link itself, never its target; a folder with what it holds; a file even when
// read-only.
bool removeEntry(const char* name, DWORD attributes, int depth);

bool removeFolderContents(const char* folder, int depth) {
  char pattern[kNameSize];
  if (lstrlenA(folder) + 3 >= kNameSize) return false;
  lstrcpyA(pattern, folder);
  lstrcatA(pattern, "\\*");
  WIN32_FIND_DATAA found;
  HANDLE scan = FindFirstFileA(pattern, &found);
  if (scan == INVALID_HANDLE_VALUE) return true;
  bool ok = true;
  do {
    const char* leaf = found.cFileName;
    if (lstrcmpA(leaf, ".") == 0 || lstrcmpA(leaf, "..") == 0) continue;
    char child[kNameSize];
    if (lstrlenA(folder) + 1 + lstrlenA(leaf) >= kNameSize) {
      ok = false;
      continue;
    }
    lstrcpyA(child, folder);
    lstrcatA(child, "\\");
    lstrcatA(child, leaf);
    ok = removeEntry(child, found.dwFileAttributes, depth + 1) && ok;
  } while (FindNextFileA(scan, &found));
  FindClose(scan);
  return ok;
}

bool removeEntry(const char* name, DWORD attributes, int depth) {
  if (attributes & FILE_ATTRIBUTE_READONLY) SetFileAttributesA(name, attributes & ~FILE_ATTRIBUTE_READONLY);
  const bool folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
    return folder ? RemoveDirectoryA(name) != 0 : DeleteFileA(name) != 0;
  if (!folder) return DeleteFileA(name) != 0;
  // Names are at most kNameSize long, so the depth is bounded; the check is a backstop.
  if (depth > kNameSize / 2) return false;
  const bool emptied = removeFolderContents(name, depth);
  return RemoveDirectoryA(name) != 0 && emptied;
}

}  // namespace

// A folder is walked by hand rather than through the shell's delete, which on some
// systems descends into junctions and would empty the folder a link points to.
bool removeTree(const char* name) {
  const DWORD attributes = GetFileAttributesA(name);
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  return removeEntry(name, attributes, 0);
}

bool isLink(const char* name, const wchar16* wide) {
  const DWORD attributes = getAttributes(name, wide);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

}  // namespace plat
