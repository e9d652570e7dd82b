// "REPLACEFILEDLG": replace an existing file? Shows both files' sizes and dates.
#include <windows.h>
#include <shellapi.h>
#include <stdio.h>
#include <string.h>

#include "base/Types.h"
#include "ui/Text.h"
#include "ui/win32/DialogHook.h"
#include "ui/win32/FrontEndState.h"
#include "ui/win32/PromptDialogs.h"
#include "ui/win32/ResourceIds.h"

namespace {

struct ReplaceRequest {
  const char* name;
  uint64_t newSize;
  uint32_t newDosTime;  // date in the high 16 bits, time in the low 16 bits
};

constexpr int kPartSize = 50;  // date and time texts, at most 49 characters each

// Decimal digits grouped by thousands with the user's separator.
void FormatNumber(uint64_t count, char* out, int outSize) {
  static char thousands[4] = {};
  static bool known = false;
  if (!known) {
    char locale[8] = {};
    GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, locale, sizeof locale);
    thousands[0] = locale[0];
    known = true;
  }
  char digits[24];
  snprintf(digits, sizeof digits, "%llu", static_cast<unsigned long long>(count));
  char decimal[] = ".";
  NUMBERFMTA format = {};
  format.NumDigits = 0;
  format.LeadingZero = 0;
  format.Grouping = 3;
  format.lpDecimalSep = decimal;
  format.lpThousandSep = thousands;
  format.NegativeOrder = 0;
  if (GetNumberFormatA(LOCALE_USER_DEFAULT, 0, digits, &format, out, outSize) == 0)
    lstrcpynA(out, digits, outSize);
}

void showSize(HWND dialog, int id, uint64_t size) {
  char number[64];
  FormatNumber(size, number, sizeof number);
  char text[128];
  snprintf(text, sizeof text, "%s %s", number, LoadText(kTextBytes));
  SetDlgItemTextA(dialog, id, text);
}

// "modified on <date> <time>" in the user's formats; the time is shown as given.
void showDate(HWND dialog, int id, const SYSTEMTIME& time) {
  char date[kPartSize] = {};
  char clock[kPartSize] = {};
  GetDateFormatA(LOCALE_USER_DEFAULT, 0, &time, nullptr, date, kPartSize);
  GetTimeFormatA(LOCALE_USER_DEFAULT, TIME_NOSECONDS, &time, nullptr, clock, kPartSize);
  char text[3 * kPartSize + 260];
  snprintf(text, sizeof text, "%s %s %s", LoadText(kTextModifiedOn), date, clock);
  SetDlgItemTextA(dialog, id, text);
}

void setIcon(HWND dialog, int id, HICON icon) {
  SendDlgItemMessageA(dialog, id, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
}

void showExistingFile(HWND dialog, const char* name, HICON icon) {
  // The attribute query takes the name literally, unlike a wildcard search.
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(name, GetFileExInfoStandard, &data)) return;
  FILETIME local;
  SYSTEMTIME time;
  if (FileTimeToLocalFileTime(&data.ftLastWriteTime, &local) &&
      FileTimeToSystemTime(&local, &time))
    showDate(dialog, IDC_REPLACE_OLD_DATE, time);
  const bool folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  if (!folder)
    showSize(dialog, IDC_REPLACE_OLD_SIZE,
             (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
  setIcon(dialog, IDC_REPLACE_NEW_ICON, icon);

  const ReplaceRequest* request = DialogData<ReplaceRequest>(dialog);
  // Archive times are local already: no time-zone conversion.
  FILETIME newTime;
  if (DosDateTimeToFileTime(HIWORD(request->newDosTime), LOWORD(request->newDosTime),
                            &newTime) &&
      FileTimeToSystemTime(&newTime, &time))
    showDate(dialog, IDC_REPLACE_NEW_DATE, time);
  if (!folder || request->newSize != 0) showSize(dialog, IDC_REPLACE_NEW_SIZE, request->newSize);
}

INT_PTR onInitDialog(HWND dialog, LPARAM data) {
  SetDialogData(dialog, data);
  char name[kNameSize];
  lstrcpynA(name, reinterpret_cast<ReplaceRequest*>(data)->name, sizeof name);
  for (char* p = name; *p; p = CharNextA(p))
    if (*p == '/') *p = '\\';
  SetDlgItemTextA(dialog, IDC_REPLACE_NAME, name);
  SHFILEINFOA info = {};
  SHGetFileInfoA(name, 0, &info, sizeof info, SHGFI_ICON);
  setIcon(dialog, IDC_REPLACE_OLD_ICON, info.hIcon);
  showExistingFile(dialog, name, info.hIcon);
  return TRUE;
}

// Dialog results: the ReplaceChoice values.
INT_PTR resultOf(int id) {
  switch (id) {
    case IDC_REPLACE_YES: return kReplaceYes;
    case IDC_REPLACE_NO: return kReplaceNo;
    case IDC_REPLACE_YES_ALL: return kReplaceYesAll;
    case IDC_REPLACE_RENAME: return kReplaceRename;
    case IDC_REPLACE_CANCEL:
    case IDCANCEL: return kReplaceCancel;
    case IDC_REPLACE_NO_ALL: return kReplaceNoAll;
  }
  return 0;
}

INT_PTR onCommand(HWND dialog, int id) {
  const INT_PTR result = resultOf(id);
  if (result == 0) return FALSE;
  HICON icon = reinterpret_cast<HICON>(SendDlgItemMessageA(dialog, IDC_REPLACE_OLD_ICON,
                                                           STM_GETICON, 0, 0));
  if (icon) DestroyIcon(icon);
  EndDialog(dialog, result);
  return TRUE;
}

INT_PTR CALLBACK replaceProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  DialogHook(dialog, message, wParam, lParam, "REPLACEFILEDLG");
  switch (message) {
    case WM_INITDIALOG:
      return onInitDialog(dialog, lParam);
    case WM_COMMAND:
      return onCommand(dialog, LOWORD(wParam));
  }
  return FALSE;
}

}  // namespace

ReplaceChoice RunReplaceDialog(HWND owner, const char* name, uint64_t newSize,
                               uint32_t newDosTime) {
  ReplaceRequest request = {name, newSize, newDosTime};
  const INT_PTR result = DialogBoxParamA(UiState().instance, "REPLACEFILEDLG", owner,
                                         replaceProc, reinterpret_cast<LPARAM>(&request));
  if (result < kReplaceYes || result > kReplaceNoAll) return kReplaceNone;
  return static_cast<ReplaceChoice>(result);
}
