// Time conversions on Win32 (calendar fields, local and UTC file times) and the thread's
// last-error value.
#include "platform/win32/Win32Api.h"

namespace plat {

static bool inRange(int32_t value, int32_t low, int32_t high) {
  return value >= low && value <= high;
}

static int32_t daysInMonth(int32_t year, int32_t month) {
  static const int8_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

bool calendarToFileTime(const TimeValue& t, FileTime* out) {
  // SYSTEMTIME holds 16-bit fields: range-check first so that no value wraps into a
  // different but valid date. Not every system refuses a day past the month's end.
  if (!inRange(t.year, 1601, 30827) || !inRange(t.month, 1, 12) ||
      !inRange(t.day, 1, daysInMonth(t.year, t.month)) ||
      !inRange(t.hour, 0, 23) || !inRange(t.minute, 0, 59) || !inRange(t.second, 0, 59))
    return false;
  SYSTEMTIME st = {};
  st.wYear = static_cast<WORD>(t.year);
  st.wMonth = static_cast<WORD>(t.month);
  st.wDay = static_cast<WORD>(t.day);
  st.wHour = static_cast<WORD>(t.hour);
  st.wMinute = static_cast<WORD>(t.minute);
  st.wSecond = static_cast<WORD>(t.second);
  FILETIME ft;
  if (!SystemTimeToFileTime(&st, &ft)) return false;
  *out = fromFiletime(ft);  // whole seconds: the caller adds the fraction
  return true;
}

FileTime localToUtc(FileTime local) {
  const FILETIME in = toFiletime(local);
  FILETIME utc;
  return LocalFileTimeToFileTime(&in, &utc) ? fromFiletime(utc) : local;
}

TimeValue fileTimeToLocal(FileTime utc) {
  const FILETIME in = toFiletime(utc);
  FILETIME local;
  SYSTEMTIME st;
  TimeValue t;
  if (!FileTimeToLocalFileTime(&in, &local) || !FileTimeToSystemTime(&local, &st)) return t;
  t.year = st.wYear;
  t.month = st.wMonth;
  t.day = st.wDay;
  t.hour = st.wHour;
  t.minute = st.wMinute;
  t.second = st.wSecond;
  t.fraction = static_cast<int32_t>(fromFiletime(local) % 10000000);
  return t;
}

FileTime currentTime() {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  return fromFiletime(now);
}

uint32_t lastError() { return GetLastError(); }

void setLastError(uint32_t value) { SetLastError(value); }

}  // namespace plat
