// Basic types shared by every subsystem: the UTF-16 unit, fixed name sizes and TimeValue.
#pragma once

#include <stddef.h>
#include <stdint.h>

// A UTF-16 code unit. Wide names are zero-terminated arrays of these on every platform;
// the Windows backend hands them to the W functions as they are.
typedef char16_t wchar16;

// Names and paths live in buffers of this many bytes (narrow) or units (wide),
// terminator included, so at most kNameSize - 1 characters.
constexpr int kNameSize = 1024;

// Passwords live in areas of this many bytes, wiped when their owner goes away.
constexpr int kPasswordSize = 128;

// Broken-down local time. A year of 0 means the time is absent.
// fraction counts 100-nanosecond units below the second (0 to 0xFFFFFF).
struct TimeValue {
  int32_t year = 0;
  int32_t month = 0;
  int32_t day = 0;
  int32_t hour = 0;
  int32_t minute = 0;
  int32_t second = 0;
  int32_t fraction = 0;

  bool present() const { return year != 0; }
};

// Platform file time: 100-nanosecond units since 1601-01-01 UTC.
typedef uint64_t FileTime;

// Wipes memory in a way the optimiser may not drop (passwords, keys).
void secureWipe(void* data, size_t size);
