// Where the filter machine and the PPM model join the decoder. Until they do, a stream
// that defines a filter or starts a PPM block stops decoding at that point, the way any
// damaged stream does: what was decoded before is flushed and the CRC check reports the
// file. Each function below is the one place its stage plugs in.
#include "unpack/LzDecoder.h"

// Filter definition (from readFilterFromLz / readFilterFromPpm): parses the body and
// queues a pending FilterRecord. Without the filter machine no definition is accepted.
bool LzDecoder::addFilter(uint32_t header, const uint8_t* bytes, uint32_t length) { return false; }

// Runs pendingFilters[index], whose block [blockStart, blockEnd) is complete in the
// window, and any chain on the same block; writes the output and empties their slots.
// Without the filter machine a block is written as it stands.
void LzDecoder::runDueFilter(size_t index, uint32_t blockEnd) {
  FilterRecord* record = pendingFilters[index];
  writeRange(record->blockStart, blockEnd);
  deleteFilterRecord(record);
  pendingFilters[index] = nullptr;
}

// PPM block header (readTableBlock saw the PPM flag; the header starts at the current,
// byte-aligned position). Builds or keeps the model; false fails the block.
bool LzDecoder::startPpmBlock() { return false; }

// The model's next byte, or -1 when it fails.
int32_t LzDecoder::ppmDecodeChar() { return -1; }

// Filter definition read through the model (escape code 3).
bool LzDecoder::readFilterFromPpm() { return false; }
