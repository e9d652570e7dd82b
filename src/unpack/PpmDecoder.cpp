// PpmDecoder: block header and the decoder's side of the model's coding walk.
#include "unpack/PpmDecoder.h"

namespace {

// The model asks which branch the stream took; the answer is the count the range
// decoder reads against the branch's cumulative frequency.
class DecodingCoder {
 public:
  explicit DecodingCoder(RangeDecoder& rc) : rc_(rc) {}

  bool openTotal(uint32_t total) {
    count_ = rc_.countFor(total);
    return count_ < total;
  }
  bool openShift(int bits) {
    count_ = rc_.countForShift(bits);
    return count_ != RangeDecoder::kBadCount;
  }
  bool picks(uint8_t, uint32_t cumulativeHigh) const { return count_ < cumulativeHigh; }
  void setSubRange(uint32_t low, uint32_t high) {
    rc_.lowCount = low;
    rc_.highCount = high;
  }
  void consume() { rc_.consume(); }
  void normalize() { rc_.normalize(); }

 private:
  RangeDecoder& rc_;
  uint32_t count_ = 0;
};

constexpr int kNewModel = 0x20;
constexpr int kNewEscape = 0x40;

}  // namespace

bool PpmDecoder::readPpmHeader(PpmByteSource& source, int32_t& escape) {
  hasPending_ = false;
  const int flags = source.takeByte();
  uint32_t mb = 0;
  if (flags & kNewModel) {
    mb = source.takeByte() + 1u;
  } else if (!model_.heap.exists()) {
    return false;
  }
  if (flags & kNewEscape) escape = source.takeByte();
  coder_.start(&source);
  if (flags & kNewModel) {
    int order = (flags & 0x1F) + 1;
    if (order > 16) order = 16 + (order - 16) * 3;
    if (order == 1) {
      stopAllocator();
      return false;
    }
    model_.heap.startAllocator(mb);
    model_.startModel(order);
  }
  return model_.curContext != 0;
}

int PpmDecoder::decodeByte() {
  DecodingCoder coder(coder_);
  return model_.codeSymbol(coder);
}

void PpmDecoder::stopAllocator() {
  hasPending_ = false;
  model_.heap.stopAllocator();
  model_.forget();
}
