// FilterRecord allocation: records are plain memory that must be had.
#include "unpack/FilterRecord.h"

#include <new>
#include <stdlib.h>

#include "base/ByteArray.h"

FilterRecord* newFilterRecord() { return new (mustAlloc(sizeof(FilterRecord))) FilterRecord(); }

void deleteFilterRecord(FilterRecord* record) {
  if (record == nullptr) return;
  record->~FilterRecord();
  free(record);
}
