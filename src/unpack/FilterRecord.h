// FilterRecord: one type for a filter definition (in filterTable, by filter number) and for
// a pending application of it to a block of the window (in pendingFilters). The program
// parts (instructions, static and global data, registers, output range) join this record
// with the filter machine.
#pragma once

#include "base/Types.h"
#include "unpack/FilterMachine.h"

struct FilterRecord {
  uint32_t blockStart = 0;   // window position of the block's first byte (pending records)
  uint32_t blockLength = 0;  // bytes in the block (pending records)
  uint32_t execCount = 0;    // definition: uses after the first; pending: the value it ran with
  bool deferToNextWindow = false;  // pending: skip it in the next flush, once
  FilterProgram program;     // definition: its code; pending: shared code, own data
};

// Records are created and destroyed only through these (memory that must be had).
FilterRecord* newFilterRecord();
void deleteFilterRecord(FilterRecord* record);
