// Parsing one long stretch of a file side by side at the best level. The stretch is cut
// into segments at fixed points; the writer parses the first with its own state while up
// to `threads` - 1 workers parse the others apart, each with a finder of its own primed on
// the window before its segment, a fresh match state and table blocks of its own.
// Nothing a segment's items depend on comes from another segment or from the threads, so
// the items, and the archive the writer codes from them in order, are the same for any
// thread count.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <functional>
#include <vector>

#include "OptimalParser.h"
#include "Progress.h"

namespace vokpack {

// The tree finder a segment's worker builds.
struct SegmentFinder {
  unsigned hashBits;
  unsigned cut;
  uint32_t nice;
};

// One segment's items. Every item was checked against the bytes; literals are kept as
// runs (length 0, distance: how many) so that bytes that do not compress make few items.
// blockEnds: where the segment's table blocks end (the last at the segment's end).
struct SegmentItems {
  std::vector<ParsedItem> items;
  std::vector<uint32_t> blockEnds;
  uint64_t repricedBlocks = 0;
};
// The bytes parsed are added to progress (if any) block by block: parsing is most of the
// work, and the writer codes the items later in one go.
SegmentItems parseSegment(const uint8_t* data, uint32_t from, uint32_t end, const SegmentFinder& finder,
                          Progress* progress = nullptr);

// The starts of the segments after the first of [from, end) (from + segmentBytes, then
// every segmentBytes; the last segment ends at end).
std::vector<uint32_t> segmentStarts(uint32_t from, uint32_t end, size_t segmentBytes);

// Parses the segments at starts (each up to the next, the last up to end) with up to
// threads - 1 workers while this thread runs `first`, then joins them in the work. The
// workers add the bytes they parse to progress as they go.
std::vector<SegmentItems> parseSegmentsBeside(const uint8_t* data, const std::vector<uint32_t>& starts,
                                           uint32_t end, const SegmentFinder& finder, unsigned threads,
                                           const std::function<void()>& first, Progress* progress = nullptr);

}  // namespace vokpack
