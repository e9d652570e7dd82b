// LzDecoder: state and its resets, the per-file entry, input refill, table blocks and the
// end-of-block code. The item loop is in LzDecodeLoop.cpp, output in WindowOutput.cpp.
#include "unpack/LzDecoder.h"

#include <stdlib.h>
#include <string.h>

#include "platform/Platform.h"

LzDecoder::LzDecoder(PackedIo& packed) : stream(packed) {}

LzDecoder::~LzDecoder() {
  resetFilters();
  if (window != nullptr) plat::freeLargeBlock(window, kWindowSize);
}

// A new run: the archive's filter allowance starts again.
void LzDecoder::init() {
  archiveFilterAllowance = kArchiveFilterBase;
  allocateWindow();
}

void LzDecoder::allocateWindow() {
  if (window == nullptr) {
    // Far match sources land anywhere in the 4 MB: on large pages, where the system gives
    // them, they cost no address-translation misses.
    window = static_cast<uint8_t*>(plat::allocLargeBlock(kWindowSize));
    // Distances beyond what was decoded read zeros instead of earlier heap contents.
    memset(window, 0, kWindowSize);
  }
  resetState(false);
}

void LzDecoder::resetState(bool solid) {
  if (!solid) {
    tablesValid = false;
    memset(recentDistances, 0, sizeof recentDistances);
    prevMatchDistance = prevMatchLength = 0;
    memset(prevLengths, 0, sizeof prevLengths);
    writePos = flushedPos = 0;
    ppmEscape = 2;
    resetFilters();
  }
  input.rewind();
  ppmFailed = false;
  writtenSize = 0;
  flushedWindowBytes = 0;
  completionCheckAt = expectedSize;
  fileComplete = false;
  filterAllowanceSpent = false;
  // The declared size may be anything; the archive's allowance bounds what it buys.
  const int64_t sizeLimit = (INT64_MAX - kFileFilterBase) / kFileFilterPerByte;
  fileFilterAllowance = kFileFilterBase + (expectedSize < 0 ? 0
                                           : expectedSize < sizeLimit ? expectedSize * kFileFilterPerByte
                                                                      : INT64_MAX - kFileFilterBase);
  inputEnd = 0;
  refillMark = 0;
}

void LzDecoder::decompress(int version, bool solid) {
  if (version != 29 && version != 36) return;
  if (window == nullptr) allocateWindow();
  resetState(solid);
  // A file without packed data has nothing to decode; a table block read from nothing
  // would only change what the next solid file builds on.
  if (!refillInput() || inputEnd == 0) return;
  if ((!solid || !tablesValid) && !readTableBlock()) return;
  if (!decodeItems()) return;
  flushWindow();
}

bool LzDecoder::refillInput() {
  if (input.bytePos > inputEnd) return false;
  if (input.bytePos > 0x4000) {
    const int32_t unread = inputEnd - input.bytePos;
    memmove(input.buffer, input.buffer + input.bytePos, size_t(unread));
    input.bytePos = 0;
    inputEnd = unread;
  }
  // Whole multiples of 16, so decryption always works on complete cipher blocks.
  const uint32_t request = uint32_t(BitReader::kBufferSize - inputEnd) & ~15u;
  const int32_t got = stream.readPacked(input.buffer + inputEnd, request);
  if (got > 0) {
    inputEnd += got;
    archiveFilterAllowance += int64_t(got) * kArchiveFilterPerPackedByte;
  }
  refillMark = inputEnd - 30;
  return got != -1;
}

namespace {

// Pre-code lengths: 4 bits each; 15 is an escape whose next 4 bits Z give a length of 15
// (Z = 0) or Z + 2 zero lengths.
void readPreLengths(BitReader& in, uint8_t* preLengths) {
  for (uint32_t i = 0; i < kPreSymbols;) {
    const uint32_t length = in.readBits(4);
    if (length != 15) {
      preLengths[i++] = uint8_t(length);
      continue;
    }
    const uint32_t zeros = in.readBits(4);
    if (zeros == 0) {
      preLengths[i++] = 15;
      continue;
    }
    for (uint32_t n = zeros + 2; n > 0 && i < kPreSymbols; n--) preLengths[i++] = 0;
  }
}

}  // namespace

// Quick tables are refilled at every table block; the small alphabets' codes are short
// enough for smaller ones, which are cheaper to fill.
constexpr uint32_t kDistQuickBits = 10;
constexpr uint32_t kSmallQuickBits = 9;

bool LzDecoder::readTableBlock() {
  if (input.bytePos > inputEnd - 25 && !refillInput()) return false;
  input.alignToByte();
  const uint32_t head = input.peek16();

  // PPM flag: the model reads its block header from this same byte, and the LZ state
  // (tablesValid, prevLengths) stays as it is.
  if (head & 0x8000) {
    blockKind = kBlockPpm;
    return startPpmBlock();
  }

  blockKind = kBlockLz;
  lowDistCarry = 0;
  lowDistRepeats = 0;
  if ((head & 0x4000) == 0) memset(prevLengths, 0, sizeof prevLengths);
  input.skipBits(2);

  uint8_t preLengths[kPreSymbols];
  readPreLengths(input, preLengths);
  buildTable(preTable, preLengths, kPreSymbols, kSmallQuickBits);

  uint8_t lengths[kTableLengths];
  for (uint32_t i = 0; i < kTableLengths;) {
    if (input.bytePos > inputEnd - 5 && !refillInput()) return false;
    const uint32_t c = decodeSymbol(preTable, input);
    if (c < 16) {
      lengths[i] = uint8_t((c + prevLengths[i]) & 0x0F);
      i++;
      continue;
    }
    uint32_t count;
    uint8_t value = 0;
    if (c == 16 || c == 17) {
      count = c == 16 ? input.readBits(3) + 3 : input.readBits(7) + 11;
      // A repeat at entry 0 has no previous length: it repeats 0.
      value = i > 0 ? lengths[i - 1] : 0;
    } else {
      count = c == 18 ? input.readBits(3) + 3 : input.readBits(7) + 11;
    }
    for (; count > 0 && i < kTableLengths; count--) lengths[i++] = value;
  }

  tablesValid = true;
  if (input.bytePos > inputEnd) return false;
  buildTable(mainTable, lengths, kMainSymbols);
  buildTable(distTable, lengths + kMainSymbols, kDistSlots, kDistQuickBits);
  buildTable(lowDistTable, lengths + kMainSymbols + kDistSlots, kLowDistSymbols, kSmallQuickBits);
  buildTable(repLenTable, lengths + kMainSymbols + kDistSlots + kLowDistSymbols, kLengthSlots, kSmallQuickBits);
  memcpy(prevLengths, lengths, sizeof prevLengths);
  return true;
}

bool LzDecoder::checkCompletion() {
  flushWindow();
  if (outputDamaged()) return false;
  int64_t wait;
  if (flushedPos != writePos) {
    // A filtered block is not complete: what it will give is not known before it is.
    wait = incompleteBlockRest;
  } else if (writtenSize >= expectedSize) {
    fileComplete = true;
    return true;
  } else {
    wait = expectedSize - writtenSize;  // filters gave fewer bytes than their blocks held
  }
  // Each look walks the pending filters: the next one waits at least as many bytes.
  const int64_t walk = int64_t(pendingFilters.size());
  completionCheckAt = fileWindowBytes() + (wait > walk ? wait : walk);
  return true;
}

// The file has every declared byte. What may still follow in its stream is an end code,
// new tables or a filter definition (for a later file of a solid set); a literal or a
// match lies beyond the file (a stream without an end code, or its padding) and ends it
// before it changes anything the next file builds on.
bool LzDecoder::decodeItemAfterEnd() {
  if (blockKind == kBlockPpm) {
    const int32_t c = ppmDecodeChar();
    if (c == -1) ppmFailed = true;
    if (c == -1 || uint32_t(c) != ppmEscape) return false;
    const int32_t code = ppmDecodeChar();
    if (code == 0) return readTableBlock();
    if (code == 3) return readFilterFromPpm();
    return false;
  }
  const uint32_t s = decodeSymbol(mainTable, input);
  // A code that runs past the end of the data is not the stream's.
  if (input.bytePos > inputEnd || (input.bytePos == inputEnd && input.bitPos > 0)) return false;
  if (s == 256) return readEndOfBlock();
  if (s == 257) return readFilterFromLz();
  return false;
}

// "1": new tables follow, the file goes on. "00": end of file, tables kept for the next
// solid file. "01": end of file, the next file starts with a table block.
bool LzDecoder::readEndOfBlock() {
  const uint32_t head = input.peek16();
  bool endOfFile, newTables;
  if (head & 0x8000) {
    endOfFile = false;
    newTables = true;
    input.skipBits(1);
  } else {
    endOfFile = true;
    newTables = (head & 0x4000) != 0;
    input.skipBits(2);
  }
  tablesValid = !newTables;
  if (endOfFile) return false;
  return newTables ? readTableBlock() : true;
}

// Main-table symbol 257: the definition's header byte and body come from the bit stream;
// the filter stage parses them (addFilter).
bool LzDecoder::readFilterFromLz() {
  const uint32_t header = input.readBits(8);
  uint32_t length = (header & 7) + 1;
  if (length == 7)
    length = input.readBits(8) + 7;
  else if (length == 8)
    length = input.readBits(16);
  filterBytes.resize(length);
  for (uint32_t i = 0; i < length; i++) {
    if (input.bytePos >= inputEnd - 1 && !refillInput() && i + 1 < length) return false;
    filterBytes.data()[i] = uint8_t(input.readBits(8));
  }
  return addFilter(header, filterBytes.data(), length);
}

// One item of a PPM block: a byte from the model, or after the escape byte a control
// code. PPM matches leave recentDistances and the previous match alone.
bool LzDecoder::decodePpmItem() {
  const int32_t c = ppmDecodeChar();
  if (c == -1) {
    ppmFailed = true;
    return false;
  }
  if (uint32_t(c) != ppmEscape) {
    window[writePos++] = uint8_t(c);
    return true;
  }
  const int32_t code = ppmDecodeChar();
  switch (code) {
    case 0:
      return readTableBlock();
    case 2:
    case -1:
      return false;
    case 3:
      return readFilterFromPpm();
    case 4: {
      uint32_t distance = 0;
      for (int k = 0; k < 3; k++) {
        const int32_t b = ppmDecodeChar();
        if (b == -1) return false;
        distance = distance << 8 | uint32_t(b);
      }
      const int32_t b = ppmDecodeChar();
      if (b == -1) return false;
      // Up to 287 bytes: longer than the loop's margin, so the guard matters here.
      if (!makeRoomFor(uint32_t(b) + 32)) return false;
      copyMatch(uint32_t(b) + 32, distance + 2);
      return true;
    }
    case 5: {
      const int32_t b = ppmDecodeChar();
      if (b == -1) return false;
      if (!makeRoomFor(uint32_t(b) + 4)) return false;
      copyMatch(uint32_t(b) + 4, 1);
      return true;
    }
    default:
      window[writePos++] = uint8_t(ppmEscape);
      return true;
  }
}
