// File times and attributes of extracted entries.
#include "fsys/FileTimes.h"

#include "platform/Platform.h"

namespace {

// A present, valid time goes to *out; anything else is left to the system (null).
const FileTime* convertIfPresent(const TimeValue* t, FileTime* out) {
  if (t == nullptr || !t->present() || !timeToFileTime(*t, out)) return nullptr;
  return out;
}

}  // namespace

TimeValue timeFromDos(uint32_t dosTime) {
  TimeValue t;
  t.second = static_cast<int32_t>(dosTime & 0x1F) * 2;
  t.minute = static_cast<int32_t>((dosTime >> 5) & 0x3F);
  t.hour = static_cast<int32_t>((dosTime >> 11) & 0x1F);
  t.day = static_cast<int32_t>((dosTime >> 16) & 0x1F);
  t.month = static_cast<int32_t>((dosTime >> 21) & 0x0F);
  t.year = static_cast<int32_t>(dosTime >> 25) + 1980;
  t.fraction = 0;
  return t;
}

bool timeToFileTime(const TimeValue& t, FileTime* out) {
  FileTime local;
  if (!plat::calendarToFileTime(t, &local)) return false;
  // The fraction is added to the whole 64-bit value, which carries into the high half.
  local += static_cast<uint32_t>(t.fraction);
  *out = plat::localToUtc(local);
  return true;
}

uint32_t getAttributes(const char* name, const wchar16* wide) {
  return plat::getAttributes(name, wide);
}

bool setAttributes(const char* name, const wchar16* wide, uint32_t attributes) {
  return plat::setAttributes(name, wide, attributes);
}

bool isFolderAttr(uint32_t attributes) {
  return attributes != plat::kNoAttributes && (attributes & plat::kAttrFolder) != 0;
}

void setFolderTimes(const char* name, const TimeValue* modified, const TimeValue* created,
                    const TimeValue* accessed) {
  if (!plat::useWideApi()) return;  // only the NT family can set folder times
  FileTime m, c, a;
  const FileTime* mp = convertIfPresent(modified, &m);
  const FileTime* cp = convertIfPresent(created, &c);
  const FileTime* ap = convertIfPresent(accessed, &a);
  if (mp == nullptr && cp == nullptr && ap == nullptr) return;

  const uint32_t saved = getAttributes(name, nullptr);
  const bool readOnly = saved != plat::kNoAttributes && (saved & plat::kAttrReadOnly) != 0;
  if (readOnly) setAttributes(name, nullptr, 0);
  plat::setFolderTimes(name, cp, ap, mp);
  // Put read-only back even when the times could not be set: the folder keeps what
  // the archive recorded for it.
  if (readOnly) setAttributes(name, nullptr, saved);
}
