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
// Bytes that text is made of (printable ASCII, line ends, tabs, UTF-8 and code-page
// letters) and zero bytes: the two counts the text tests below weigh differently.
void countTextBytes(const uint8_t* data, size_t size, size_t& texty, size_t& zeros) {
  for (size_t i = 0; i < size; i++) {
    const uint8_t b = data[i];
    if ((b >= 0x20 && b < 0x7F) || b == '\n' || b == '\r' || b == '\t' || b >= 0xC0) texty++;
    if (b == 0) zeros++;
  }
}

// Larger files are coded whole both ways only up to a trial stretch of a sixteenth, at
// least 1 MB and at most 4 MB; the way that coded it smaller goes on over the rest. Its
// first bytes tell the kind of a large file well enough, at a small part of the cost of
// coding it twice (LZ takes several times as long as PPM on text, and PPM longer than LZ
// on code).
size_t trialBytes(size_t size) { return std::min(std::max(size / 16, size_t(1) << 20), size_t(4) << 20); }

// Whether PPM should code a file whose trial stretch came out at these sizes. LZ gains
// more than PPM from a long history (matches across the whole window, which a short
// stretch cannot show), so unless the stretch is mostly text PPM must win it clearly: on
// a tar of programs it won the first 2 MB by 4% and lost the whole file by 1%. Archives
// of text files count as text: their headers bring zeros, but few (2% in a tar of
// sources against 20% in one of programs).
bool ppmWins(const uint8_t* data, size_t trial, size_t ppmBytes, size_t lzBytes) {
  size_t texty = 0, zeros = 0;
  countTextBytes(data, trial, texty, zeros);
  const bool text = texty * 10 >= trial * 9 && zeros * 20 < trial;
  const size_t margin = text ? 0 : lzBytes / 8;
  return ppmBytes + margin < lzBytes;
}

}  // namespace

bool looksLikeText(const uint8_t* data, size_t size) {
  if (size == 0) return false;
  size_t texty = 0, zeros = 0;
  countTextBytes(data, size, texty, zeros);
  return texty * 100 >= size * 92 && zeros * 1000 < size;
}

StreamCompressor::StreamCompressor(int level, PpmUse use, const PpmOptions& ppm)
    : level_(level), use_(use), ppmOptions_(ppm), fitted_(ppm), lz_(level) {}

void StreamCompressor::putPpmPart(Bytes& out, const uint8_t* data, size_t from, size_t to,
                                  bool firstInFile, bool last, int escape) {
  // A non-solid file builds its own model: the reader may have skipped the files before.
  const bool newModel = firstInFile || !modelInUse_;
  const int announce = escape != ppm_.escape() ? escape : -1;
  ppm_.beginBlock(out, newModel, fitted_, announce);
  modelInUse_ = true;
  ppmEncodeData(ppm_, data, to, from, fitted_, progress_);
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
  std::vector<std::pair<size_t, Bytes>> definitions;
  for (const FilterDefinition& d : f.definitions) definitions.push_back({d.position, d.bytes});
  const size_t done = definitions.back().first;
  lz_.encodeDefined(f.data.data(), done, definitions);
  lzParts_ = 1;
  return lz_.encodePart(f.data.data() + done, f.data.size() - done, true);
}

Bytes StreamCompressor::encode(const uint8_t* data, size_t size, bool solid) {
  lzParts_ = ppmParts_ = 0;
  // The model's memory is set where a new model starts: a solid set's first PPM block.
  fitted_ = ppmOptions_;
  if (fitted_.memoryMb < 1 && (!solid || !modelInUse_))
    fitted_.memoryMb = ppmMemoryFor(std::max<uint64_t>(streamBytes_, size));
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
  if (!solid && chooseKinds_ && use_ == PpmUse::kAuto && tryPpm && size > 0)
    return size > kTrySplit ? encodeByTrial(data, size) : encodeSmallest(data, size, parts);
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
      StreamCompressor other(level_, use_, fitted_);
      other.setFilters(filters_);
      other.setParallel(1, segmentBytes_);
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

// Both ways code the trial stretch (with a spare processor, PPM on a second encoder at the
// same time); the smaller goes on. The stream has two blocks either way: the winner's
// stretch ends its block so that the sizes compare, and the rest follows in a block of the
// same kind (LZ: a new table block; PPM: a block that keeps the model).
Bytes StreamCompressor::encodeByTrial(const uint8_t* data, size_t size) {
  const size_t trial = trialBytes(size);
  Progress* const outer = progress_;
  StreamCompressor other(level_, use_, fitted_);
  other.setFilters(filters_);
  other.setParallel(1, segmentBytes_);
  Bytes ppmOut;
  std::thread helper;
  if (spareThread_)
    helper = std::thread([&] { ppmOut = other.beginKind(data, size, trial, true); });
  setProgress(nullptr);
  Bytes lzOut = beginKind(data, size, trial, false);
  if (helper.joinable()) helper.join();
  else ppmOut = other.beginKind(data, size, trial, true);
  const bool ppm = ppmWins(data, trial, ppmOut.size(), lzOut.size());
  if (outer) outer->add(trial);
  StreamCompressor& winner = ppm ? other : *this;
  winner.setProgress(outer);
  Bytes& out = ppm ? ppmOut : lzOut;
  winner.endKind(out, data, size, trial, ppm);
  setProgress(outer);
  lzParts_ = ppm ? 0 : 1;
  ppmParts_ = ppm ? 1 : 0;
  return std::move(out);
}

// A fresh file's bytes [0, to) as one kind, the block ended but not the file.
Bytes StreamCompressor::beginKind(const uint8_t* data, size_t size, size_t to, bool ppm) {
  modelInUse_ = false;
  ppm_.resetEscape();
  lz_.beginFile(false);
  if (!ppm) return lz_.encodePart(data, to, false);
  Bytes out = lz_.leavePart();
  const int escape = fitted_.escape >= 0 ? fitted_.escape : rarestByte(data, size);
  putPpmPart(out, data, 0, to, true, false, escape);
  lz_.skipPart(data, to);
  return out;
}

// The rest [from, size) of the file begun by beginKind, of the same kind, to its end.
void StreamCompressor::endKind(Bytes& out, const uint8_t* data, size_t size, size_t from, bool ppm) {
  if (!ppm) {
    putBytes(out, lz_.encodePart(data + from, size - from, true));
    return;
  }
  putPpmPart(out, data, from, size, false, true, ppm_.escape());
  lz_.skipPart(data + from, size - from);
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
    if (escape < 0) escape = fitted_.escape >= 0 ? fitted_.escape : rarestByte(data, size);
    putPpmPart(out, data, p.from, p.to, firstPpm, last, escape);
    firstPpm = false;
    lz_.skipPart(data + p.from, p.to - p.from);
    ppmParts_++;
  }
  return out;
}

}  // namespace vokpack
