// What the replace question shows about the existing and the new file: size with
// thousands grouping and modification date, as the replace dialog shows them.
#pragma once

#include "base/Types.h"

// Decimal digits of count grouped by three with ",": 5000000000 gives "5,000,000,000".
void FormatCount(uint64_t count, char* out, size_t capacity);

// "YYYY-MM-DD HH:MM" of calendar fields.
void FormatTimeValue(const TimeValue& t, char* out, size_t capacity);

// Calendar fields of an MS-DOS date and time (date in the high 16 bits), taken as they
// are: archive times are local already.
TimeValue DosTimeToFields(uint32_t dosTime);

// The lines under the name: for the existing file "  <size> bytes, modified on <date>"
// (no size for a folder), for the new one the same with newSize and newDosTime (no size
// when the existing entry is a folder and newSize is 0). Both empty when the existing
// entry cannot be found. Each line holds at most capacity - 1 bytes.
struct ReplaceDetails {
  bool found = false;
  char existing[192] = {};
  char incoming[192] = {};
};
ReplaceDetails DescribeReplace(const char* name, uint64_t newSize, uint32_t newDosTime);
