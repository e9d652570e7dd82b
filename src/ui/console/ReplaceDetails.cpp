// Size and date lines of the replace question.
#include "ui/console/ReplaceDetails.h"

#include <stdio.h>
#include <string.h>

#include "platform/Platform.h"
#include "ui/Text.h"

namespace {

// "<size> bytes, modified on <date>", or only the date part when showSize is false.
void describeLine(bool showSize, uint64_t size, const TimeValue& time, char* out,
                  size_t capacity) {
  char date[32];
  FormatTimeValue(time, date, sizeof date);
  const char* modifiedOn = LoadText(kTextModifiedOn);
  if (!showSize) {
    snprintf(out, capacity, "  %s %s", modifiedOn, date);
    return;
  }
  char count[32];
  FormatCount(size, count, sizeof count);
  const char* bytes = LoadText(kTextBytes);
  snprintf(out, capacity, "  %s %s, %s %s", count, bytes, modifiedOn, date);
}

}  // namespace

void FormatCount(uint64_t count, char* out, size_t capacity) {
  if (capacity == 0) return;
  char digits[24];
  int n = snprintf(digits, sizeof digits, "%llu", static_cast<unsigned long long>(count));
  char grouped[32];
  size_t g = 0;
  for (int i = 0; i < n; i++) {
    if (i > 0 && (n - i) % 3 == 0) grouped[g++] = ',';
    grouped[g++] = digits[i];
  }
  grouped[g] = 0;
  snprintf(out, capacity, "%s", grouped);
}

void FormatTimeValue(const TimeValue& t, char* out, size_t capacity) {
  snprintf(out, capacity, "%04d-%02d-%02d %02d:%02d", static_cast<int>(t.year),
           static_cast<int>(t.month), static_cast<int>(t.day), static_cast<int>(t.hour),
           static_cast<int>(t.minute));
}

TimeValue DosTimeToFields(uint32_t dosTime) {
  TimeValue t;
  t.year = 1980 + static_cast<int32_t>(dosTime >> 25);
  t.month = static_cast<int32_t>((dosTime >> 21) & 0x0F);
  t.day = static_cast<int32_t>((dosTime >> 16) & 0x1F);
  t.hour = static_cast<int32_t>((dosTime >> 11) & 0x1F);
  t.minute = static_cast<int32_t>((dosTime >> 5) & 0x3F);
  t.second = static_cast<int32_t>((dosTime & 0x1F) * 2);
  return t;
}

ReplaceDetails DescribeReplace(const char* name, uint64_t newSize, uint32_t newDosTime) {
  ReplaceDetails details;
  plat::FindData found;
  plat::FindHandle h = plat::findFirst(name, nullptr, &found);
  if (h == plat::kInvalidFind) return details;
  plat::findClose(h);
  details.found = true;
  const bool isFolder = (found.attributes & plat::kAttrFolder) != 0;
  describeLine(!isFolder, found.size, plat::fileTimeToLocal(found.modified),
               details.existing, sizeof details.existing);
  describeLine(!isFolder || newSize != 0, newSize, DosTimeToFields(newDosTime),
               details.incoming, sizeof details.incoming);
  return details;
}
