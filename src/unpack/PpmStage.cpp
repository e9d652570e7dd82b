// Where the PPM model joins the LZ decoder: the block header that readTableBlock hands
// over, the model's bytes for the PPM item, filter definitions read through the model,
// and the model's byte input on the compressed stream.
#include "unpack/LzDecoder.h"

uint8_t LzPpmInput::takeByte() {
  BitReader& in = decoder_.input;
  if (in.bytePos > BitReader::kBufferSize - 30) decoder_.refillInput();
  const int32_t pos = in.bytePos;
  // The position stops at the end of the slack: far enough past inputEnd to end the file.
  if (pos < 0 || pos >= BitReader::kBufferSize + BitReader::kSlack) return 0;
  in.bytePos = pos + 1;
  return in.buffer[pos];
}

// readTableBlock saw the PPM flag at the current byte-aligned position; the header starts
// with that byte. Builds or keeps the model; false fails the block.
bool LzDecoder::startPpmBlock() {
  int32_t escape = int32_t(ppmEscape);
  const bool ok = ppm.readPpmHeader(ppmInput, escape);
  ppmEscape = uint32_t(escape);
  return ok;
}

int32_t LzDecoder::ppmDecodeChar() { return ppm.takeByte(); }

// The item loop hands PPM blocks over here: items follow each other while the checks the
// loop makes before an item would pass unchanged (the block is still PPM, the input has
// not passed refillMark, at least kWindowMargin bytes are free before flushedPos). The
// first check that would act returns to the loop, which then acts as before an item.
// A plain byte is written here; anything else goes back to the model and decodePpmItem
// reads it as the item's first byte.
bool LzDecoder::decodePpmRun() {
  for (;;) {
    const int32_t c = ppm.decodeByte();
    if (c >= 0 && uint32_t(c) != ppmEscape) {
      window[writePos++] = uint8_t(c);
    } else {
      ppm.unread(c);
      if (!decodePpmItem()) return false;
    }
    writePos &= kWindowMask;
    if (blockKind != kBlockPpm || input.bytePos > refillMark) return true;
    if (fileWindowBytes() >= completionCheckAt) return true;
    if (flushedPos != writePos && ((flushedPos - writePos) & kWindowMask) < kWindowMargin) return true;
  }
}

// Escape code 3: the definition's header byte, its length (one more byte + 7, or two bytes
// high first) and its body come from the model, then the filter stage parses them.
bool LzDecoder::readFilterFromPpm() {
  const int32_t header = ppm.decodeByte();
  if (header < 0) return false;
  uint32_t length = uint32_t(header & 7) + 1;
  if (length == 7) {
    const int32_t b = ppm.decodeByte();
    if (b < 0) return false;
    length = uint32_t(b) + 7;
  } else if (length == 8) {
    const int32_t b1 = ppm.decodeByte();
    if (b1 < 0) return false;
    const int32_t b2 = ppm.decodeByte();
    if (b2 < 0) return false;
    length = uint32_t(b1) * 256 + uint32_t(b2);
  }
  filterBytes.resize(length);
  for (uint32_t i = 0; i < length; i++) {
    const int32_t b = ppm.decodeByte();
    if (b < 0) return false;
    filterBytes.data()[i] = uint8_t(b);
  }
  return addFilter(uint32_t(header), filterBytes.data(), length);
}
