// File times as the writer stores them: MS-DOS date-time in the header, the odd second
// and the sub-second fraction in the extended times.
#pragma once

#include <time.h>

#include "BlockBuilder.h"
#include "base/Types.h"

namespace vokpack {

// MS-DOS date-time of a local time; years outside 1980 to 2107 are clamped to the
// nearest representable instant. The second is rounded down to an even value.
uint32_t dosTimeOf(const TimeValue& time);

// The extended form of a time: the odd second and the fraction with as few bytes as
// keep it exact. For the modification time dosTime is not used.
ExtTime extTimeOf(const TimeValue& time);

// Local broken-down time of a POSIX instant (seconds and nanoseconds).
TimeValue localTimeOf(int64_t seconds, long nanoseconds);

// The SOURCE_DATE_EPOCH of the environment: false when it is not set; *valid tells
// whether it is a whole number of seconds (0 up to 2^63 - 1).
bool sourceDateEpoch(int64_t* seconds, bool* valid);

// The time the writer stores for an instant: localTimeOf, after clamping to a valid
// SOURCE_DATE_EPOCH when one is set (later instants become that instant), so that a tree
// checked out or touched at different times gives the same archive.
TimeValue storedTimeOf(int64_t seconds, long nanoseconds);

}  // namespace vokpack
