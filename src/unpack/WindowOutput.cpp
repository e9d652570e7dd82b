// The window's output path: flushWindow passes everything decoded and not yet flushed to
// the packed I/O, handing due filtered blocks to the filter stage in definition order
// and writing the plain ranges between them straight from the window; emitBytes caps
// all output, plain and filtered, at the file's expected size. Also the filter lists' reset.
#include "unpack/LzDecoder.h"

void LzDecoder::emitBytes(const uint8_t* data, uint32_t size) {
  if (writtenSize >= expectedSize) return;
  const int64_t room = expectedSize - writtenSize;
  const uint32_t count = room < int64_t(size) ? uint32_t(room) : size;
  if (count > 0) stream.writeUnpacked(data, count);
  writtenSize += size;
}

void LzDecoder::writeRange(uint32_t from, uint32_t to) {
  if (to < from) {
    emitBytes(window + from, kWindowSize - from);
    emitBytes(window, to);
  } else {
    emitBytes(window + from, to - from);
  }
}

void LzDecoder::flushWindow() {
  uint32_t border = flushedPos;
  uint32_t avail = (writePos - border) & kWindowMask;
  for (size_t i = 0; i < pendingFilters.size(); i++) {
    FilterRecord* record = pendingFilters[i];
    if (record == nullptr) continue;
    if (record->deferToNextWindow) {
      record->deferToNextWindow = false;
      continue;
    }
    const uint32_t start = record->blockStart;
    // A block that has not started inside the decoded range waits.
    if (((start - border) & kWindowMask) >= avail) continue;
    if (border != start) {
      writeRange(border, start);
      border = start;
      avail = (writePos - border) & kWindowMask;
    }
    if (record->blockLength > avail) {
      // Not complete yet: everything before it is out; it and later records wait.
      for (size_t j = i; j < pendingFilters.size(); j++)
        if (pendingFilters[j] != nullptr) pendingFilters[j]->deferToNextWindow = false;
      incompleteBlockRest = record->blockLength - avail;
      flushedWindowBytes += (border - flushedPos) & kWindowMask;
      flushedPos = border;
      return;
    }
    const uint32_t end = (start + record->blockLength) & kWindowMask;
    // Pending filters run here: the filter stage processes the block (and any chain on
    // it), writes its output and empties the slots it consumed.
    runDueFilter(i, end);
    border = end;
    avail = (writePos - border) & kWindowMask;
  }
  writeRange(border, writePos);
  flushedWindowBytes += (writePos - flushedPos) & kWindowMask;
  flushedPos = writePos;
}

void LzDecoder::resetFilters() {
  lastLengths.release();
  lastFilterIndex = 0;
  for (size_t i = 0; i < filterTable.size(); i++) releaseRecord(filterTable[i]);
  filterTable.release();
  for (size_t i = 0; i < pendingFilters.size(); i++) releaseRecord(pendingFilters[i]);
  pendingFilters.release();
  pendingCount = 0;
}
