// Target: filter definitions and the filter machine, through the decoder's own stages: the
// stream is read as a sequence of steps, each a definition (header byte, length, body, as
// the LZ stream carries them), a run of literal bytes into the window, or a flush that
// runs the due filters. Output goes to a buffer that ends at a guard page.
//
// Input: a 20-bit declared size, cut to 64 KB (as the LZ target's); then the steps: 2 bits choose (0, 1 definition; 2
// literals, 8-bit count - 1 and the bytes; 3 flush).
#include "FuzzInput.h"
#include "FuzzTarget.h"
#include "GuardedBuffer.h"
#include "archive/PackedStream.h"
#include "crypt/Crc32.h"
#include "unpack/LzDecoder.h"

namespace {

struct Decoder {
  PackedStream stream;
  LzDecoder decoder{stream};
};

void literals(LzDecoder& d, uint32_t count) {
  for (uint32_t i = 0; i < count; i++) {
    if (!d.makeRoomFor(1)) return;
    d.window[d.writePos] = uint8_t(d.input.readBits(8));
    d.writePos = (d.writePos + 1) & kWindowMask;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Decoder* d = [] {
    BuildCrcTable();
    return new Decoder;
  }();
  FuzzInput in(data, size);
  const uint32_t declared = in.u32() & 0xFFFFF;
  const uint32_t expected = declared < (64u << 10) ? declared : (64u << 10);
  size_t got;
  const uint8_t* steps = in.rest(&got);

  GuardedBuffer output(expected);
  LzDecoder& lz = d->decoder;
  d->stream.resetStream();
  d->stream.fromMemory(steps, got);
  d->stream.toMemory(output.data(), uint32_t(output.size()));
  lz.setExpectedSize(expected);
  lz.init();
  lz.refillInput();
  for (int step = 0; step < 100000 && !lz.outputDamaged(); step++) {
    if (lz.input.bytePos > lz.refillMark && !lz.refillInput()) break;
    if (lz.input.bytePos > lz.inputEnd) break;
    switch (lz.input.readBits(2)) {
      case 0:
      case 1:
        lz.readFilterFromLz();
        break;
      case 2:
        literals(lz, lz.input.readBits(8) + 1);
        break;
      default:
        lz.flushWindow();
        break;
    }
  }
  lz.flushWindow();
  lz.resetFilters();
  return 0;
}
