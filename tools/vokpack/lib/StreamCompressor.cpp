// StreamCompressor: splits a file into stretches by kind and codes them as LZ or PPM parts.
#include "StreamCompressor.h"

#include <algorithm>
#include <atomic>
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

// Larger files are judged block by block: blocks at fixed points from the file's start
// (so the choice never depends on the number of threads), each judged by coding the first
// eighth of it both ways. Short trials keep the cost to about a quarter of the data coded
// once more, and a block of a few MB is long enough that one of text amid programs gets
// PPM and one of programs amid text LZ.
size_t trialBytes(size_t block) { return std::max<size_t>(block / 8, 4096); }

// Archives of text files count as text: their headers bring zeros, but few (2% in a tar
// of sources against 20% in one of programs).
bool mostlyText(const uint8_t* data, size_t size) {
  size_t texty = 0, zeros = 0;
  countTextBytes(data, size, texty, zeros);
  return texty * 10 >= size * 9 && zeros * 20 < size;
}

// Whether PPM should code a stretch whose trial came out at these sizes. LZ gains
// more than PPM from a long history (matches across the whole window, which a short
// stretch cannot show), so unless the stretch is mostly text PPM must win it clearly: on
// a tar of programs it won the first 2 MB by 4% and lost the whole file by 1%.
bool ppmWins(const uint8_t* data, size_t trial, size_t ppmBytes, size_t lzBytes) {
  const size_t margin = mostlyText(data, trial) ? 0 : lzBytes / 8;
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
                                  bool firstInFile, bool last, int escape,
                                  const PlacedDefinitions& definitions) {
  // A non-solid file builds its own model: the reader may have skipped the files before.
  const bool newModel = firstInFile || !modelInUse_;
  const int announce = escape != ppm_.escape() ? escape : -1;
  ppm_.beginBlock(out, newModel, fitted_, announce);
  modelInUse_ = true;
  ppmEncodeData(ppm_, data, to, from, fitted_, progress_, &definitions);
  if (last)
    ppm_.endFile();
  else
    ppm_.endBlock();
}

// Filtered data goes by blocks like any other at the best level: an LZ part writes the
// definitions placed in it as main symbol 257, a PPM part through escape 3.
Bytes StreamCompressor::encodeFiltered(const FilteredData& f, bool solid) {
  PlacedDefinitions definitions;
  for (const FilterDefinition& d : f.definitions) definitions.push_back({d.position, d.bytes});
  const size_t size = f.data.size();
  const bool choose = use_ == PpmUse::kAuto && level_ >= 5 && size > kindBlock_;
  const std::vector<Part> parts = choose ? chooseByBlocks(f.data.data(), size, true) : std::vector<Part>{Part{0, size, false}};
  return encodeParts(f.data.data(), size, solid, parts, definitions);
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
  // Large files, also in a solid set, are judged block by block; the real coders then
  // go on from their own state through every part. Small fresh files are coded every way.
  const bool choose = use_ == PpmUse::kAuto && tryPpm;
  if (choose && size > kindBlock_) return encodeParts(data, size, solid, chooseByBlocks(data, size, false));
  if (choose && !solid && chooseKinds_ && size > 0) return encodeSmallest(data, size, parts);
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

// Whether PPM should code data[from, to): a block of text through and through goes PPM
// at once (LZ parses text slowly and loses it); for any other, fresh coders of both kinds
// code the block's first bytes. Neither sees the bytes before the block, so the choice
// depends on the block's own bytes only and blocks can be judged in any order, side by side.
// In a file the detector found code in, blocks that are not mostly text stay LZ untried:
// there a fresh LZ coder misses the window's history far more than PPM does (on a tar of
// programs the trials chose PPM for blocks that LZ codes smaller in the file's flow).
bool StreamCompressor::blockWantsPpm(const uint8_t* data, size_t from, size_t to, bool filtered) const {
  if (looksLikeText(data + from, to - from)) return true;
  const size_t n = std::min(to - from, trialBytes(kindBlock_));
  if (filtered && !mostlyText(data + from, n)) return false;
  LzEncoder lz(level_);
  lz.setParallel(1, segmentBytes_);
  const size_t lzBytes = lz.encode(data + from, n, false).size();
  PpmOptions trial = ppmOptions_;  // the model memory left open is fitted to the trial
  trial.escape = -1;
  const size_t ppmBytes = ppmCompress(data + from, n, trial).size();
  return ppmWins(data + from, n, ppmBytes, lzBytes);
}

// Every block of a large stretch goes the way its trial chose; neighbours of one kind
// form one part. With a spare processor two threads judge the blocks.
std::vector<StreamCompressor::Part> StreamCompressor::chooseByBlocks(const uint8_t* data, size_t size,
                                                                    bool filtered) const {
  const size_t block = kindBlock_;
  const size_t blocks = (size + block - 1) / block;
  std::vector<char> ppm(blocks);
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t k; (k = next++) < blocks;)
      ppm[k] = blockWantsPpm(data, k * block, std::min(size, (k + 1) * block), filtered);
  };
  std::thread helper;
  if (spareThread_) helper = std::thread(work);
  work();
  if (helper.joinable()) helper.join();
  std::vector<Part> parts;
  for (size_t k = 0; k < blocks; k++) {
    const size_t from = k * block, to = std::min(size, from + block);
    if (!parts.empty() && parts.back().ppm == bool(ppm[k]))
      parts.back().to = to;
    else
      parts.push_back(Part{from, to, bool(ppm[k])});
  }
  return parts;
}

Bytes StreamCompressor::encodeParts(const uint8_t* data, size_t size, bool solid, const std::vector<Part>& parts,
                                    const PlacedDefinitions& definitions) {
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
  size_t nextDefinition = 0;
  for (size_t i = 0; i < parts.size(); i++) {
    const Part& p = parts[i];
    const bool last = i + 1 == parts.size();
    if (!p.ppm) {
      // The definitions before the part's end, relative to its start (the last part also
      // takes one at its very end).
      PlacedDefinitions own;
      for (; nextDefinition < definitions.size(); nextDefinition++) {
        const size_t at = definitions[nextDefinition].first;
        if (at > p.to || (at == p.to && !last)) break;
        own.push_back({at - p.from, definitions[nextDefinition].second});
      }
      const size_t defined = own.empty() ? 0 : own.back().first;
      if (!own.empty()) lz_.encodeDefined(data + p.from, defined, own);
      putBytes(out, lz_.encodePart(data + p.from + defined, p.to - p.from - defined, last));
      lzParts_++;
      continue;
    }
    putBytes(out, lz_.leavePart());
    if (escape < 0) escape = fitted_.escape >= 0 ? fitted_.escape : rarestByte(data, size);
    putPpmPart(out, data, p.from, p.to, firstPpm, last, escape, definitions);
    while (nextDefinition < definitions.size() && definitions[nextDefinition].first < p.to) nextDefinition++;
    firstPpm = false;
    lz_.skipPart(data + p.from, p.to - p.from);
    ppmParts_++;
  }
  return out;
}

}  // namespace vokpack
