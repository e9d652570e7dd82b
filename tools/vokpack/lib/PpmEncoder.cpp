// PpmEncoder: block headers, the encoder's side of the model's coding walk, escapes and
// a simple match finder for the long repeats PPM blocks can carry.
#include "PpmEncoder.h"

#include <algorithm>
#include <stdexcept>

namespace vokpack {

namespace {

// The model asks which branch to take; the encoder answers by the byte it is coding and
// writes the branch's sub-range.
class EncodingCoder {
 public:
  EncodingCoder(RangeEncoder& rc, uint8_t symbol) : rc_(rc), symbol_(symbol) {}

  bool openTotal(uint32_t total) {
    rc_.divide(total);
    return true;
  }
  bool openShift(int bits) {
    rc_.divideShift(bits);
    return true;
  }
  bool picks(uint8_t symbol, uint32_t) const { return symbol == symbol_; }
  void setSubRange(uint32_t low, uint32_t high) {
    low_ = low;
    high_ = high;
  }
  void consume() { rc_.encode(low_, high_); }
  void normalize() { rc_.normalize(); }

 private:
  RangeEncoder& rc_;
  uint8_t symbol_;
  uint32_t low_ = 0, high_ = 0;
};

constexpr uint8_t kNewModel = 0x20;
constexpr uint8_t kNewEscape = 0x40;
constexpr uint8_t kPpmBlock = 0x80;

}  // namespace

int ppmMemoryFor(uint64_t bytes) {
  const uint64_t mb = (bytes * 4 >> 20) + 1;
  return mb < 16 ? 16 : mb > 128 ? 128 : int(mb);
}

int PpmEncoder::representableOrder(int order) {
  if (order < 2) return 2;
  if (order <= 16) return order;
  if (order >= 64) return 64;
  return 16 + (order - 16) / 3 * 3;
}

void PpmEncoder::beginBlock(Bytes& out, bool newModel, const PpmOptions& options, int escape) {
  if (!newModel && !hasModel()) throw std::logic_error("PPM block without a model");
  uint8_t flags = kPpmBlock;
  int order = representableOrder(options.order);
  int mb = options.memoryMb < 1 ? ppmMemoryFor(0) : options.memoryMb > 256 ? 256 : options.memoryMb;
  if (newModel) {
    const int code = order <= 16 ? order - 1 : 16 + (order - 16) / 3 - 1;
    flags |= kNewModel | uint8_t(code);
  }
  if (escape >= 0) flags |= kNewEscape;
  out.push_back(flags);
  if (newModel) out.push_back(uint8_t(mb - 1));
  if (escape >= 0) {
    out.push_back(uint8_t(escape));
    escape_ = escape;
  }
  rc_.start(&out);
  if (newModel) {
    model_.heap.startAllocator(uint32_t(mb));
    model_.startModel(order);
  }
}

void PpmEncoder::codeByte(uint8_t byte) {
  EncodingCoder coder(rc_, byte);
  if (model_.codeSymbol(coder) != byte) throw std::logic_error("PPM model refused a byte");
}

void PpmEncoder::putLiteral(uint8_t byte) {
  codeByte(byte);
  if (byte == escape_) codeByte(1);
}

void PpmEncoder::putMatch(uint32_t distance, uint32_t length) {
  codeByte(uint8_t(escape_));
  if (distance == 1 && length >= kPpmRunMin && length <= kPpmRunMax) {
    codeByte(5);
    codeByte(uint8_t(length - 4));
    return;
  }
  if (distance < 2 || distance > kPpmMatchDistanceMax || length < kPpmMatchMin || length > kPpmMatchMax)
    throw std::logic_error("match a PPM block cannot carry");
  const uint32_t d = distance - 2;
  codeByte(4);
  codeByte(uint8_t(d >> 16));
  codeByte(uint8_t(d >> 8));
  codeByte(uint8_t(d));
  codeByte(uint8_t(length - 32));
}

void PpmEncoder::putFilter(const Bytes& definition) {
  codeByte(uint8_t(escape_));
  codeByte(3);
  for (uint8_t b : definition) codeByte(b);
}

void PpmEncoder::finish(uint8_t code) {
  codeByte(uint8_t(escape_));
  codeByte(code);
  rc_.flush();
}

namespace {

// One candidate per hash of the next four bytes: enough for the long repeats (32 bytes
// and more) that pay off inside a PPM block, where short ones are cheaper as literals.
// The table fits the bytes it will see (span): a small file of a solid set or a trial must
// not pay for clearing a table made for megabytes.
class RepeatFinder {
 public:
  // The escape can name farther distances than the decoder's 4 MB window holds.
  static constexpr size_t kReach = 0x400000 - 0x400;

  RepeatFinder(const uint8_t* data, size_t size, size_t span)
      : data_(data), size_(size), bits_(bitsFor(span)), heads_(size_t(1) << bits_, SIZE_MAX) {}

  void insert(size_t pos) {
    if (pos + 4 <= size_) heads_[hash(pos)] = pos;
  }
  // Longest usable repeat at pos, or 0.
  uint32_t find(size_t pos, uint32_t& distance) const {
    if (pos + kPpmMatchMin > size_) return 0;
    const size_t cand = heads_[hash(pos)];
    if (cand == SIZE_MAX || cand >= pos || pos - cand > kReach || pos - cand < 2) return 0;
    const size_t limit = std::min<size_t>(kPpmMatchMax, size_ - pos);
    size_t n = 0;
    while (n < limit && data_[cand + n] == data_[pos + n]) n++;
    if (n < kPpmMatchMin) return 0;
    distance = uint32_t(pos - cand);
    return uint32_t(n);
  }

 private:
  // About two slots per byte, from 4 K to 1 M slots.
  static unsigned bitsFor(size_t span) {
    unsigned bits = 12;
    while (bits < 20 && (size_t(1) << bits) < span * 2) bits++;
    return bits;
  }
  uint32_t hash(size_t pos) const {
    uint32_t v = uint32_t(data_[pos]) | uint32_t(data_[pos + 1]) << 8 | uint32_t(data_[pos + 2]) << 16 |
                 uint32_t(data_[pos + 3]) << 24;
    return (v * 2654435761u) >> (32 - bits_);
  }

  const uint8_t* data_;
  size_t size_;
  unsigned bits_;
  std::vector<size_t> heads_;
};

// Runs shorter than this are cheaper as literals once the model has seen a few bytes of
// them; longer ones cost four escaped bytes.
constexpr uint32_t kWorthwhileRun = 48;
constexpr uint32_t kWorthwhileRepeat = 64;

}  // namespace

void ppmEncodeData(PpmEncoder& encoder, const uint8_t* data, size_t size, size_t history,
                   const PpmOptions& options, Progress* progress, const PlacedDefinitions* definitions) {
  // data[0..history) is already decoded; coding starts at data + history.
  // Bytes farther back than a repeat reaches need not go into the table.
  const size_t reachable = history > RepeatFinder::kReach ? history - RepeatFinder::kReach : 0;
  RepeatFinder finder(data, size, size - reachable);
  for (size_t i = reachable; i < history; i++) finder.insert(i);
  size_t next = 0;  // the next definition to write
  const size_t defined = definitions ? definitions->size() : 0;
  while (next < defined && (*definitions)[next].first < history) next++;
  size_t pos = history, counted = history;
  while (pos < size) {
    if (progress && pos - counted >= kProgressStep) {
      progress->add(pos - counted);
      counted = pos;
    }
    for (; next < defined && (*definitions)[next].first <= pos; next++) encoder.putFilter((*definitions)[next].second);
    // A repeat ends where the next definition stands: the decoder must read it there.
    const size_t stop = next < defined ? std::min(size, (*definitions)[next].first) : size;
    if (options.matches && pos > 0) {
      uint32_t run = 0;
      while (run < kPpmRunMax && pos + run < stop && data[pos + run] == data[pos - 1]) run++;
      if (run >= kWorthwhileRun) {
        encoder.putMatch(1, run);
        for (uint32_t k = 0; k < run; k++) finder.insert(pos + k);
        pos += run;
        continue;
      }
      uint32_t distance = 0;
      const uint32_t length = uint32_t(std::min<size_t>(finder.find(pos, distance), stop - pos));
      if (length >= kWorthwhileRepeat) {
        encoder.putMatch(distance, length);
        for (uint32_t k = 0; k < length; k++) finder.insert(pos + k);
        pos += length;
        continue;
      }
    }
    encoder.putLiteral(data[pos]);
    finder.insert(pos);
    pos++;
  }
  if (progress) progress->add(size - counted);
}

int rarestByte(const uint8_t* data, size_t size) {
  size_t counts[256] = {};
  for (size_t i = 0; i < size; i++) counts[data[i]]++;
  int best = 0;
  for (int b = 1; b < 256; b++)
    if (counts[b] < counts[best]) best = b;
  return best;
}

Bytes ppmCompress(const uint8_t* data, size_t size, const PpmOptions& options) {
  Bytes out;
  PpmEncoder encoder;
  PpmOptions fitted = options;
  if (fitted.memoryMb < 1) fitted.memoryMb = ppmMemoryFor(size);
  const int escape = options.escape >= 0 ? options.escape : rarestByte(data, size);
  encoder.beginBlock(out, true, fitted, escape == 2 ? -1 : escape);
  ppmEncodeData(encoder, data, size, 0, fitted);
  encoder.endFile();
  return out;
}

}  // namespace vokpack
