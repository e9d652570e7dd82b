// StreamCompressor: splits a file into stretches by kind and codes them as LZ or PPM parts.
#include "StreamCompressor.h"

#include <algorithm>
#include <memory>
#include <thread>
#include <vector>

namespace vokpack {

namespace {

// Stretches are judged in pieces of this size; shorter runs of one kind are not worth
// the cost of switching (a table block or a block header and four flush bytes).
constexpr size_t kPiece = 64 * 1024;
constexpr size_t kTrySplit = size_t(4) << 20;

}  // namespace

bool looksLikeText(const uint8_t* data, size_t size) {
  if (size == 0) return false;
  size_t texty = 0, zeros = 0;
  for (size_t i = 0; i < size; i++) {
    const uint8_t b = data[i];
    if ((b >= 0x20 && b < 0x7F) || b == '\n' || b == '\r' || b == '\t' || b >= 0xC0) texty++;
    if (b == 0) zeros++;
  }
  return texty * 100 >= size * 92 && zeros * 1000 < size;
}

StreamCompressor::StreamCompressor(int level, PpmUse use, const PpmOptions& ppm)
    : level_(level), use_(use), ppmOptions_(ppm), lz_(level) {}

void StreamCompressor::putPpmPart(Bytes& out, const uint8_t* data, size_t from, size_t to,
                                  bool firstInFile, bool last, int escape) {
  // A non-solid file builds its own model: the reader may have skipped the files before.
  const bool newModel = firstInFile || !modelInUse_;
  const int announce = escape != ppm_.escape() ? escape : -1;
  ppm_.beginBlock(out, newModel, ppmOptions_, announce);
  modelInUse_ = true;
  ppmEncodeData(ppm_, data, to, from, ppmOptions_, progress_);
  if (last)
    ppm_.endFile();
  else
    ppm_.endBlock();
}

Bytes StreamCompressor::encodeFiltered(const FilteredData& f, bool solid) {
  if (!solid) {
    modelInUse_ = false;
    ppm_.resetEscape();
  }
  lz_.beginFile(solid);
  size_t done = 0;
  for (const FilterDefinition& d : f.definitions) {
    lz_.encodeData(f.data.data() + done, d.position - done);
    lz_.defineFilter(d.bytes);
    done = d.position;
  }
  lzParts_ = 1;
  return lz_.encodePart(f.data.data() + done, f.data.size() - done, true);
}

Bytes StreamCompressor::encode(const uint8_t* data, size_t size, bool solid) {
  lzParts_ = ppmParts_ = 0;
  if (filters_.kind != FilterOptions::Kind::None) {
    const FilteredData filtered = planFilters(data, size, filters_);
    if (!filtered.definitions.empty()) return encodeFiltered(filtered, solid);
  }
  const bool tryPpm = use_ == PpmUse::kAlways || (use_ == PpmUse::kAuto && level_ >= 5);
  std::vector<Part> parts;
  for (size_t at = 0; at < size || parts.empty(); at += kPiece) {
    const size_t end = std::min(size, at + kPiece);
    const bool ppm = use_ == PpmUse::kAlways || (tryPpm && looksLikeText(data + at, end - at));
    if (!parts.empty() && parts.back().ppm == ppm)
      parts.back().to = end;
    else
      parts.push_back(Part{at, end, ppm});
    if (end == size) break;
  }
  if (!solid && chooseKinds_ && use_ == PpmUse::kAuto && tryPpm && size > 0) return encodeSmallest(data, size, parts);
  return encodeParts(data, size, solid, parts);
}

// Every way is coded and the smallest kept; with a spare processor, all PPM is coded by
// a second encoder at the same time as all LZ (a fresh file codes the same in either).
Bytes StreamCompressor::encodeSmallest(const uint8_t* data, size_t size, const std::vector<Part>& split) {
  std::vector<std::vector<Part>> ways = {{Part{0, size, false}}, {Part{0, size, true}}};
  // Splitting by kind seldom beats both on a large file: only small ones try it.
  if (split.size() > 1 && size <= kTrySplit) ways.push_back(split);
  Progress* const outer = progress_;
  std::vector<std::unique_ptr<Progress>> shares;
  for (size_t i = 0; i < ways.size(); i++) shares.emplace_back(new Progress(outer, unsigned(ways.size())));
  std::vector<Bytes> outs(ways.size());
  std::vector<int> lzParts(ways.size()), ppmParts(ways.size());
  std::thread helper;
  if (spareThread_) {
    helper = std::thread([&] {
      StreamCompressor other(level_, use_, ppmOptions_);
      other.setFilters(filters_);
      if (outer) other.setProgress(shares[1].get());
      outs[1] = other.encodeParts(data, size, false, ways[1]);
      lzParts[1] = other.lzParts_;
      ppmParts[1] = other.ppmParts_;
    });
  }
  for (size_t i = 0; i < ways.size(); i++) {
    if (i == 1 && spareThread_) continue;
    if (outer) setProgress(shares[i].get());
    outs[i] = encodeParts(data, size, false, ways[i]);
    lzParts[i] = lzParts_;
    ppmParts[i] = ppmParts_;
  }
  if (helper.joinable()) helper.join();
  setProgress(outer);
  size_t best = 0;
  for (size_t i = 1; i < ways.size(); i++)
    if (outs[i].size() < outs[best].size()) best = i;
  if (outer) {
    uint64_t passed = 0;
    for (const auto& share : shares) passed += share->passed();
    outer->add(size - passed);
  }
  lzParts_ = lzParts[best];
  ppmParts_ = ppmParts[best];
  return std::move(outs[best]);
}

Bytes StreamCompressor::encodeParts(const uint8_t* data, size_t size, bool solid, const std::vector<Part>& parts) {
  lzParts_ = ppmParts_ = 0;
  if (!solid) {
    // The decoder goes back to escape byte 2 at a non-solid start; its model stays, but
    // this file cannot rely on it.
    modelInUse_ = false;
    ppm_.resetEscape();
  }
  bool firstPpm = !solid;
  Bytes out;
  lz_.beginFile(solid);
  int escape = -1;
  for (size_t i = 0; i < parts.size(); i++) {
    const Part& p = parts[i];
    const bool last = i + 1 == parts.size();
    if (!p.ppm) {
      putBytes(out, lz_.encodePart(data + p.from, p.to - p.from, last));
      lzParts_++;
      continue;
    }
    putBytes(out, lz_.leavePart());
    if (escape < 0) escape = ppmOptions_.escape >= 0 ? ppmOptions_.escape : rarestByte(data, size);
    putPpmPart(out, data, p.from, p.to, firstPpm, last, escape);
    firstPpm = false;
    lz_.skipPart(data + p.from, p.to - p.from);
    ppmParts_++;
  }
  return out;
}

}  // namespace vokpack
