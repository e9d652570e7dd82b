// StreamCompressor: the compressed stream of a file, made of LZ blocks, PPM blocks or both.
// At the best level each block of a long file goes the way that coded a trial of it
// smaller, so repetitive stretches go LZ and novel text PPM; the PPM model, like the LZ
// state, carries over between the blocks of a file and the files of a solid set.
#pragma once

#include <stdint.h>

#include <vector>

#include "Bytes.h"
#include "FilterPlanner.h"
#include "LzEncoder.h"
#include "PpmEncoder.h"
#include "Progress.h"

namespace vokpack {

enum class PpmUse { kNever, kAuto, kAlways };

class StreamCompressor {
 public:
  // level 1 to 5 as for LzEncoder; kAuto uses PPM at level 5 only.
  StreamCompressor(int level, PpmUse use, const PpmOptions& ppm);

  Bytes encode(const uint8_t* data, size_t size, bool solid);

  // Filters for the files that follow (none by default). A file that gets filter
  // definitions is coded as LZ blocks only, but at the best level large ones by blocks.
  void setFilters(const FilterOptions& filters) { filters_ = filters; }
  // Counts the bytes coded (none: not counted).
  void setProgress(Progress* progress) {
    progress_ = progress;
    lz_.setProgress(progress);
  }

  // Files that start afresh (not part of a solid set) may be coded every way the best
  // level knows, all LZ, all PPM or split by kind, keeping the smallest. Off by default:
  // in a solid set the encoder must stay in the state of the way that was kept.
  void setChooseKinds(bool choose) { chooseKinds_ = choose; }
  // A processor is free for a second encoder while choosing (the output stays the same).
  void setSpareThread(bool spare) { spareThread_ = spare; }
  // Threads that parse the segments of one long LZ stretch side by side, and the segment
  // size (0: the default); see LzEncoder::setParallel.
  void setParallel(unsigned threads, size_t segmentBytes) {
    segmentBytes_ = segmentBytes;
    lz_.setParallel(threads, segmentBytes);
  }
  // At the best level a file longer than `bytes` (0: 4 MB) goes LZ or PPM block by block,
  // in blocks of that size at fixed points from its start, each as a trial of its first
  // eighth chose; shorter fresh files are coded every way.
  void setKindBlock(size_t bytes) { kindBlock_ = bytes ? bytes : kDefaultKindBlock; }
  // The bytes of the whole stream (a solid set's total; by default each file's size):
  // a model memory left open by the options is fitted to it.
  void setStreamSize(uint64_t bytes) { streamBytes_ = bytes; }

  // Parts of the last file by kind (tests check that switches happen).
  int lzParts() const { return lzParts_; }
  int ppmParts() const { return ppmParts_; }

 private:
  struct Part {
    size_t from, to;
    bool ppm;
  };
  Bytes encodeFiltered(const FilteredData& filtered, bool solid);
  Bytes encodeParts(const uint8_t* data, size_t size, bool solid, const std::vector<Part>& parts,
                    const PlacedDefinitions& definitions = {});
  Bytes encodeSmallest(const uint8_t* data, size_t size, const std::vector<Part>& split);
  bool blockWantsPpm(const uint8_t* data, size_t from, size_t to, bool filtered) const;
  std::vector<Part> chooseByBlocks(const uint8_t* data, size_t size, bool filtered) const;
  void putPpmPart(Bytes& out, const uint8_t* data, size_t from, size_t to, bool firstInFile,
                  bool last, int escape, const PlacedDefinitions& definitions);

  int level_;
  PpmUse use_;
  PpmOptions ppmOptions_;  // as asked
  PpmOptions fitted_;      // as used for the current file: the memory fitted to the stream
  uint64_t streamBytes_ = 0;
  FilterOptions filters_;
  Progress* progress_ = nullptr;
  bool chooseKinds_ = false;
  bool spareThread_ = false;
  size_t segmentBytes_ = 0;
  static constexpr size_t kDefaultKindBlock = size_t(4) << 20;
  size_t kindBlock_ = kDefaultKindBlock;
  LzEncoder lz_;
  PpmEncoder ppm_;
  bool modelInUse_ = false;  // a PPM block of this solid set built the model
  int lzParts_ = 0, ppmParts_ = 0;
};

// True when a stretch of bytes looks like text: PPM codes it better than LZ.
bool looksLikeText(const uint8_t* data, size_t size);

}  // namespace vokpack
