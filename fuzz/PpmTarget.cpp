// Target: the PPM decoder on its own: a block header, then bytes until the model fails or
// the declared count is reached; a second header may follow and continue the same model.
// Two caps keep an input to milliseconds (the decoder's own bounds stay): at most 64 KB
// per block, and a model of at most 2 MB where a header asks for more (the seeds' ask for
// less; a small model also fills, and restarts, sooner).
//
// Input: a 20-bit byte count per block; then the stream, header byte first.
#include "FuzzInput.h"
#include "FuzzTarget.h"
#include "unpack/PpmDecoder.h"

namespace {

constexpr uint32_t kCountCap = 64 << 10;
constexpr uint8_t kModelCapMb = 2;
constexpr int kNewModel = 0x20;  // header flag: a size byte (megabytes - 1) follows

class MemorySource : public PpmByteSource {
 public:
  MemorySource(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t takeByte() override {
    uint8_t byte = pos_ < size_ ? data_[pos_] : 0;
    pos_++;
    if (headerBytes_ == 2 && (byte & kNewModel) == 0) headerBytes_ = 0;
    if (headerBytes_ == 1 && byte >= kModelCapMb) byte = kModelCapMb - 1;
    if (headerBytes_ > 0) headerBytes_--;
    return byte;
  }
  bool exhausted() const { return pos_ > size_ + 64; }
  // The next bytes are a block header: its model size is capped.
  void headerFollows() { headerBytes_ = 2; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
  int headerBytes_ = 0;
};

uint32_t blockCount(FuzzInput& in) {
  const uint32_t count = in.u32() & 0xFFFFF;
  return count < kCountCap ? count : kCountCap;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static PpmDecoder* ppm = new PpmDecoder;
  FuzzInput in(data, size);
  const uint32_t counts[2] = {blockCount(in), blockCount(in)};
  size_t got;
  const uint8_t* stream = in.rest(&got);
  MemorySource source(stream, got);
  int32_t escape = 2;
  for (uint32_t count : counts) {
    if (source.exhausted()) break;
    // The caller has seen the PPM flag in the header byte; the model reads that byte.
    source.headerFollows();
    if (!ppm->readPpmHeader(source, escape)) break;
    for (uint32_t i = 0; i < count && !source.exhausted(); i++)
      if (ppm->decodeByte() < 0) break;
  }
  ppm->stopAllocator();
  return 0;
}
