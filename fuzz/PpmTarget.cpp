// Target: the PPM decoder on its own: a block header, then bytes until the model fails or
// the declared count is reached; a second header may follow and continue the same model.
//
// Input: a 20-bit byte count per block; then the stream, header byte first.
#include "FuzzInput.h"
#include "FuzzTarget.h"
#include "unpack/PpmDecoder.h"

namespace {

class MemorySource : public PpmByteSource {
 public:
  MemorySource(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t takeByte() override { return pos_ < size_ ? data_[pos_++] : (pos_++, 0); }
  bool exhausted() const { return pos_ > size_ + 64; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static PpmDecoder* ppm = new PpmDecoder;
  FuzzInput in(data, size);
  const uint32_t counts[2] = {in.u32() & 0xFFFFF, in.u32() & 0xFFFFF};
  size_t got;
  const uint8_t* stream = in.rest(&got);
  MemorySource source(stream, got);
  int32_t escape = 2;
  for (uint32_t count : counts) {
    if (source.exhausted()) break;
    // The caller has seen the PPM flag in the header byte; the model reads that byte.
    if (!ppm->readPpmHeader(source, escape)) break;
    for (uint32_t i = 0; i < count && !source.exhausted(); i++)
      if (ppm->decodeByte() < 0) break;
  }
  ppm->stopAllocator();
  return 0;
}
