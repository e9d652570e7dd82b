// Target: the LZ decoder (with its PPM blocks and filters) on a packed stream in memory,
// one file or a file and a solid successor, into output buffers that end at a guard page.
//
// Input: byte 0 = version 36 instead of 29 (bit 0), a solid second file (bit 1); a 16-bit
// piece size for the stream's reads (0: whole requests); two 20-bit declared sizes, each
// cut to 64 KB (the seeds' files are 20000 bytes; larger outputs only cost time, the
// decoder's bounds do not depend on them); a 16-bit split of the rest between the two
// files; then the packed bytes.
#include "FuzzInput.h"
#include "FuzzTarget.h"
#include "GuardedBuffer.h"
#include "archive/PackedStream.h"
#include "crypt/Crc32.h"
#include "unpack/LzDecoder.h"

namespace {

constexpr uint32_t kOutputCap = 64 << 10;

uint32_t declaredSize(FuzzInput& in) {
  const uint32_t size = in.u32() & 0xFFFFF;
  return size < kOutputCap ? size : kOutputCap;
}

struct Decoder {
  PackedStream stream;
  LzDecoder decoder{stream};
};

void decodeOne(Decoder& d, const uint8_t* packed, size_t size, uint32_t piece, uint32_t expected,
               int version, bool solid) {
  GuardedBuffer output(expected);
  d.stream.resetStream();
  d.stream.fromMemory(packed, size, piece);
  d.stream.toMemory(output.data(), uint32_t(output.size()));
  d.decoder.setExpectedSize(expected);
  d.decoder.decompress(version, solid);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Decoder* d = [] {
    BuildCrcTable();
    return new Decoder;
  }();
  FuzzInput in(data, size);
  const uint8_t flags = in.byte();
  const int version = (flags & 1) ? 36 : 29;
  const uint32_t piece = in.u16();
  const uint32_t first = declaredSize(in), second = declaredSize(in);
  const uint32_t split = in.u16();
  size_t got1, got2;
  const uint8_t* p1 = in.take(split, &got1);
  const uint8_t* p2 = in.rest(&got2);

  d->decoder.setExpectedSize(first);
  d->decoder.init();
  decodeOne(*d, p1, got1, piece, first, version, false);
  if (flags & 2) decodeOne(*d, p2, got2, piece, second, version, true);
  // Nothing may carry over to the next input.
  d->decoder.ppm.stopAllocator();
  d->decoder.resetFilters();
  return 0;
}
