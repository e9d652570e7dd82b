// "ASKNEXTVOL": the next volume of a volume set, typed or chosen with the file dialog.
#include <windows.h>
#include <cderr.h>
#include <commdlg.h>
#include <string.h>

#include "base/Types.h"
#include "ui/Text.h"
#include "ui/win32/DialogHook.h"
#include "ui/win32/FrontEndState.h"
#include "ui/win32/PromptDialogs.h"
#include "ui/win32/ResourceIds.h"

namespace {

constexpr DWORD kOpenFlags = 0x1080C;  // hide read-only, keep folder, path must exist,
                                       // no test file creation

// The character after the last separator or drive colon, stepping over double-byte
// characters so that a trail byte is never taken for a backslash.
const char* namePart(const char* path) {
  const char* start = path;
  for (const char* p = path; *p; p = CharNextA(p))
    if (*p == '\\' || *p == '/' || *p == ':') start = p + 1;
  return start;
}

// Appends text and its terminator; false when it does not fit.
bool appendItem(char* list, size_t capacity, size_t* used, const char* text) {
  const size_t length = strlen(text);
  if (*used + length + 1 >= capacity) return false;
  memcpy(list + *used, text, length + 1);
  *used += length + 1;
  return true;
}

// Description and pattern pairs, ended by an extra zero.
void buildFilter(char* list, size_t capacity, const char* pattern) {
  size_t used = 0;
  if (pattern && *pattern) {
    appendItem(list, capacity, &used, pattern);
    appendItem(list, capacity, &used, pattern);
  }
  appendItem(list, capacity, &used, LoadText(kTextAllFiles));
  appendItem(list, capacity, &used, "*");
  list[used] = 0;
}

bool ChooseVolumeFile(HWND owner, const char* title, char* name, const char* pattern) {
  char filter[2 * kNameSize + 300];
  buildFilter(filter, sizeof filter, pattern);
  char folder[kNameSize] = {};
  const bool bareName = namePart(name) == name;
  if (bareName) GetCurrentDirectoryA(sizeof folder, folder);

  OPENFILENAMEA request = {};
  request.lStructSize = OPENFILENAME_SIZE_VERSION_400A;
  request.hwndOwner = owner;
  request.hInstance = UiState().instance;
  request.lpstrFilter = filter;
  request.lpstrFile = name;
  request.nMaxFile = kNameSize;
  request.lpstrTitle = title;
  request.lpstrInitialDir = bareName ? folder : nullptr;
  request.Flags = kOpenFlags;
  if (GetOpenFileNameA(&request)) return true;
  if (CommDlgExtendedError() != FNERR_INVALIDFILENAME) return false;
  name[0] = 0;
  return GetOpenFileNameA(&request) != FALSE;
}

INT_PTR onInitDialog(HWND dialog, LPARAM data) {
  SetDialogData(dialog, data);
  SetDlgItemTextA(dialog, IDC_VOLUME_NAME, reinterpret_cast<const char*>(data));
  return TRUE;
}

void onBrowse(HWND dialog) {
  char* name = DialogData<char>(dialog);
  char pattern[kNameSize];
  lstrcpynA(pattern, namePart(name), sizeof pattern);
  if (ChooseVolumeFile(dialog, LoadText(kTextNextVolume), name, pattern))
    SetDlgItemTextA(dialog, IDC_VOLUME_NAME, name);
}

INT_PTR onCommand(HWND dialog, int id) {
  switch (id) {
    case IDOK:
      GetDlgItemTextA(dialog, IDC_VOLUME_NAME, DialogData<char>(dialog), kNameSize);
      EndDialog(dialog, 1);
      return TRUE;
    case IDCANCEL:
      EndDialog(dialog, 0);
      return TRUE;
    case IDC_VOLUME_BROWSE:
      onBrowse(dialog);
      return TRUE;
  }
  return FALSE;
}

INT_PTR CALLBACK nextVolumeProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  DialogHook(dialog, message, wParam, lParam, "ASKNEXTVOL");
  switch (message) {
    case WM_INITDIALOG:
      return onInitDialog(dialog, lParam);
    case WM_COMMAND:
      return onCommand(dialog, LOWORD(wParam));
  }
  return FALSE;
}

}  // namespace

bool RunNextVolumeDialog(HWND owner, char* name) {
  return DialogBoxParamA(UiState().instance, "ASKNEXTVOL", owner, nextVolumeProc,
                         reinterpret_cast<LPARAM>(name)) == 1;
}
