// A broken-down time from its fields, as tests of times and of stored entries write them.
#pragma once

#include "base/Types.h"

inline TimeValue timeValueOf(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                             int fraction = 0) {
  TimeValue t;
  t.year = year, t.month = month, t.day = day, t.hour = hour, t.minute = minute, t.second = second;
  t.fraction = fraction;
  return t;
}
