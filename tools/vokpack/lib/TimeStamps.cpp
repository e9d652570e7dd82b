// Conversions between host instants, local broken-down time and the stored forms.
#include "TimeStamps.h"

#include <stdlib.h>

namespace vokpack {

namespace {

bool beforeDosEpoch(const TimeValue& t) { return t.year < 1980; }
bool afterDosEnd(const TimeValue& t) { return t.year > 2107; }

}  // namespace

uint32_t dosTimeOf(const TimeValue& t) {
  if (beforeDosEpoch(t)) return (1u << 21) | (1u << 16);  // 1980-01-01 00:00:00
  if (afterDosEnd(t)) return (127u << 25) | (12u << 21) | (31u << 16) | (23u << 11) | (59u << 5) | 29u;
  return (uint32_t(t.year - 1980) << 25) | (uint32_t(t.month) << 21) | (uint32_t(t.day) << 16) |
         (uint32_t(t.hour) << 11) | (uint32_t(t.minute) << 5) | uint32_t(t.second / 2);
}

ExtTime extTimeOf(const TimeValue& t) {
  ExtTime out;
  out.present = true;
  out.dosTime = dosTimeOf(t);
  if (beforeDosEpoch(t)) return out;
  if (afterDosEnd(t)) {
    out.plusOneSecond = true;
    out.fraction = 9999999;
    out.fractionBytes = 3;
    return out;
  }
  out.plusOneSecond = (t.second & 1) != 0;
  out.fraction = uint32_t(t.fraction) & 0xFFFFFF;
  if (out.fraction == 0)
    out.fractionBytes = 0;
  else if ((out.fraction & 0xFFFF) == 0)
    out.fractionBytes = 1;
  else if ((out.fraction & 0xFF) == 0)
    out.fractionBytes = 2;
  else
    out.fractionBytes = 3;
  return out;
}

TimeValue localTimeOf(int64_t seconds, long nanoseconds) {
  const time_t when = time_t(seconds);
  struct tm parts {};
#ifdef _WIN32
  localtime_s(&parts, &when);
#else
  localtime_r(&when, &parts);
#endif
  TimeValue t;
  t.year = parts.tm_year + 1900;
  t.month = parts.tm_mon + 1;
  t.day = parts.tm_mday;
  t.hour = parts.tm_hour;
  t.minute = parts.tm_min;
  t.second = parts.tm_sec > 59 ? 59 : parts.tm_sec;
  t.fraction = int32_t(nanoseconds / 100);
  return t;
}

bool sourceDateEpoch(int64_t* seconds, bool* valid) {
  const char* text = getenv("SOURCE_DATE_EPOCH");
  if (text == nullptr) return false;
  *valid = false;
  *seconds = 0;
  if (*text == 0) return true;
  int64_t value = 0;
  for (const char* p = text; *p != 0; p++) {
    if (*p < '0' || *p > '9' || value > (INT64_MAX - (*p - '0')) / 10) return true;
    value = value * 10 + (*p - '0');
  }
  *seconds = value;
  *valid = true;
  return true;
}

TimeValue storedTimeOf(int64_t seconds, long nanoseconds) {
  int64_t epoch = 0;
  bool valid = false;
  if (sourceDateEpoch(&epoch, &valid) && valid && (seconds > epoch || (seconds == epoch && nanoseconds > 0))) {
    seconds = epoch;
    nanoseconds = 0;
  }
  return localTimeOf(seconds, nanoseconds);
}

}  // namespace vokpack
