// "ASKNEXTVOL": the next volume of a volume set, typed or chosen with the file dialog.
#include <windows.h>
#include <cderr.h>
#include <commdlg.h>
#include <string.h>

#include "base/Types.h"
#include "ui/Text.h"
#include "ui/win32/EditDialog.h"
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

void onBrowse(HWND dialog, EditDialog& request) {
  char pattern[kNameSize];
  lstrcpynA(pattern, namePart(request.text), sizeof pattern);
  if (ChooseVolumeFile(dialog, LoadText(kTextNextVolume), request.text, pattern))
    SetDlgItemTextA(dialog, IDC_VOLUME_NAME, request.text);
}

}  // namespace

bool RunNextVolumeDialog(HWND owner, char* name) {
  EditDialog request = {"ASKNEXTVOL"};
  request.fieldId = IDC_VOLUME_NAME;
  request.text = name;
  request.capacity = kNameSize;
  request.extraButtonId = IDC_VOLUME_BROWSE;
  request.onExtraButton = onBrowse;
  return RunEditDialog(owner, request);
}
