// Time on POSIX: file times are 100-ns units since 1601 UTC; local time follows the
// process's time zone through mktime and localtime_r.
#include <errno.h>
#include <time.h>

#include "platform/Platform.h"
#include "platform/posix/PosixCommon.h"

namespace plat {
namespace {

constexpr int64_t kUnitsPerSecond = 10000000;
constexpr int64_t kSecondsFrom1601To1970 = 11644473600LL;

bool isLeapYear(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysInMonth(int64_t year, int month) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

// Days from 1970-01-01 to the given civil date (proleptic Gregorian calendar).
int64_t daysFromCivil(int64_t y, int m, int d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// Seconds since 1970 of a file time, with the remainder below the second.
int64_t unixSeconds(FileTime t, int64_t* units) {
  *units = static_cast<int64_t>(t % kUnitsPerSecond);
  return static_cast<int64_t>(t / kUnitsPerSecond) - kSecondsFrom1601To1970;
}

// Times before 1601 have no file time; they become its start.
FileTime fileTimeOf(int64_t seconds, int64_t units) {
  if (seconds < -kSecondsFrom1601To1970) return 0;
  return static_cast<FileTime>((seconds + kSecondsFrom1601To1970) * kUnitsPerSecond + units);
}

}  // namespace

namespace posix {

struct timespec toTimespec(FileTime t) {
  int64_t units;
  struct timespec ts;
  ts.tv_sec = static_cast<time_t>(unixSeconds(t, &units));
  ts.tv_nsec = static_cast<long>(units * 100);
  return ts;
}

FileTime fromTimespec(const struct timespec& ts) {
  return fileTimeOf(ts.tv_sec, ts.tv_nsec / 100);
}

}  // namespace posix

// The range of SYSTEMTIME, so that both backends accept the same dates.
bool calendarToFileTime(const TimeValue& t, FileTime* out) {
  if (t.year < 1601 || t.year > 30827 || t.month < 1 || t.month > 12) return false;
  if (t.day < 1 || t.day > daysInMonth(t.year, t.month)) return false;
  if (t.hour < 0 || t.hour > 23 || t.minute < 0 || t.minute > 59) return false;
  if (t.second < 0 || t.second > 59) return false;
  const int64_t days = daysFromCivil(t.year, t.month, t.day);
  const int64_t seconds = days * 86400 + t.hour * 3600 + t.minute * 60 + t.second;
  *out = fileTimeOf(seconds, 0);
  return true;
}

FileTime localToUtc(FileTime local) {
  int64_t units;
  const time_t asIfUtc = static_cast<time_t>(unixSeconds(local, &units));
  struct tm fields;
  if (gmtime_r(&asIfUtc, &fields) == nullptr) return local;
  fields.tm_isdst = -1;
  errno = 0;
  const time_t utc = mktime(&fields);
  if (utc == static_cast<time_t>(-1) && errno != 0) return local;
  return fileTimeOf(utc, units);
}

FileTime currentTime() {
  struct timespec now;
  if (clock_gettime(CLOCK_REALTIME, &now) != 0) return 0;
  return posix::fromTimespec(now);
}

TimeValue fileTimeToLocal(FileTime utc) {
  int64_t units;
  const time_t seconds = static_cast<time_t>(unixSeconds(utc, &units));
  struct tm fields;
  TimeValue t;
  if (localtime_r(&seconds, &fields) == nullptr) return t;
  t.year = fields.tm_year + 1900;
  t.month = fields.tm_mon + 1;
  t.day = fields.tm_mday;
  t.hour = fields.tm_hour;
  t.minute = fields.tm_min;
  t.second = fields.tm_sec;
  t.fraction = static_cast<int32_t>(units);
  return t;
}

}  // namespace plat
