// File times and attributes: the MS-DOS date-time of archive headers, local TimeValue,
// and the platform's UTC file time; putting times and attributes on extracted entries.
#pragma once

#include "base/Types.h"

// The MS-DOS date-time (seconds/2, minute, hour, day, month, year-1980) as a TimeValue
// with fraction 0.
TimeValue timeFromDos(uint32_t dosTime);

// Local TimeValue to a UTC file time, the fraction included. False for a date the
// calendar does not have.
bool timeToFileTime(const TimeValue& t, FileTime* out);

// 0xFFFFFFFF when the name does not exist.
uint32_t getAttributes(const char* name, const wchar16* wide);
bool setAttributes(const char* name, const wchar16* wide, uint32_t attributes);
bool isFolderAttr(uint32_t attributes);

// Folders cannot be opened as files, so their times are set by name. A read-only folder
// loses that attribute while its times are set and gets it back afterwards.
void setFolderTimes(const char* name, const TimeValue* modified, const TimeValue* created,
                    const TimeValue* accessed);
