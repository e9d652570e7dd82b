// PpmDecoder: block header and the decoder's side of the model's coding walk.
#include "unpack/PpmDecoder.h"

namespace {

// The model asks which branch the stream took. The range decoder's state lives in this
// object's fields for one byte, so the compiler keeps it in registers: the model's stores
// into its heap are byte stores that could alias any member reached through a pointer.
//
//   low, code, range   the range decoder's interval; range is already divided by the total
//                      once a coding step is open
//   offset             code - low, the position inside the interval
//
// A branch is taken when floor(offset / range) < cumulativeHigh, which is decided exactly
// as offset < range * cumulativeHigh (in 64 bits): no second division per step.
class DecodingCoder {
 public:
  explicit DecodingCoder(RangeDecoder& rc) : rc_(rc), low_(rc.low), code_(rc.code), range_(rc.range) {}
  // Writes the interval back; every call of codeSymbol ends here.
  void finish() {
    rc_.low = low_;
    rc_.code = code_;
    rc_.range = range_;
  }

  // Damaged input may leave the range below the total: the step fails, as does a
  // position at or past the total.
  bool openTotal(uint32_t total) {
    range_ /= total;
    offset_ = code_ - low_;
    return range_ != 0 && below(total);
  }
  bool openShift(int bits) {
    range_ >>= bits;
    offset_ = code_ - low_;
    return range_ != 0;
  }
  bool picks(uint8_t, uint32_t cumulativeHigh) const { return below(cumulativeHigh); }
  void setSubRange(uint32_t low, uint32_t high) {
    lowCount_ = low;
    highCount_ = high;
  }
  void consume() {
    low_ += range_ * lowCount_;
    range_ *= highCount_ - lowCount_;
  }
  void normalize() {
    if ((low_ ^ (low_ + range_)) >= RangeDecoder::kTop && range_ >= RangeDecoder::kBottom) return;
    normalizeSlow();
  }

 private:
  bool below(uint32_t cumulative) const { return offset_ < uint64_t(range_) * cumulative; }
  // RangeDecoder::normalizeSlow on the locals.
  void normalizeSlow() {
    PpmByteSource* const source = rc_.source();
    while (range_ != 0) {
      if ((low_ ^ (low_ + range_)) >= RangeDecoder::kTop) {
        if (range_ >= RangeDecoder::kBottom) break;
        range_ = (0 - low_) & (RangeDecoder::kBottom - 1);
      }
      code_ = (code_ << 8) | source->takeByte();
      range_ <<= 8;
      low_ <<= 8;
    }
  }

  RangeDecoder& rc_;
  uint32_t low_, code_, range_;
  uint32_t offset_ = 0;
  uint32_t lowCount_ = 0, highCount_ = 0;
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
  const int symbol = model_.codeSymbol(coder);
  coder.finish();
  return symbol;
}

void PpmDecoder::stopAllocator() {
  hasPending_ = false;
  model_.heap.stopAllocator();
  model_.forget();
}
