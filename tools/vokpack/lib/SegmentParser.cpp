#include "SegmentParser.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include "BlockParser.h"
#include "TreeMatchFinder.h"

namespace vokpack {

SegmentItems parseSegment(const uint8_t* data, uint32_t from, uint32_t end, const SegmentFinder& finder,
                          Progress* progress) {
  TreeMatchFinder tree(finder.hashBits, kLzWindow, kLzMaxDistance, finder.cut, finder.nice);
  tree.setData(data, end);
  std::vector<int32_t> lastPair(65536, -1);
  for (uint32_t p = from > kLzMaxDistance ? from - kLzMaxDistance : 0; p < from; p++) {
    lastPair[data[p] << 8 | data[p + 1]] = int32_t(p);
    tree.skip(p);
  }
  BlockParser parser(tree, lastPair);
  LzMatchState match;
  SegmentItems out;
  uint32_t inserted = from;
  for (uint32_t pos = from; pos < end;) {
    // A literal run never crosses a block's end.
    out.items.push_back({0, 0});
    const uint32_t start = pos;
    pos = parser.parseBlock(data, pos, end, match, inserted, out.items);
    out.blockEnds.push_back(pos);
    if (progress) progress->add(pos - start);
  }
  out.repricedBlocks = parser.repricedBlocks();
  return out;
}

std::vector<uint32_t> segmentStarts(uint32_t from, uint32_t end, size_t segmentBytes) {
  std::vector<uint32_t> starts;
  for (uint32_t at = from + uint32_t(segmentBytes); at < end; at += uint32_t(std::min<size_t>(segmentBytes, end - at)))
    starts.push_back(at);
  return starts;
}

std::vector<SegmentItems> parseSegmentsBeside(const uint8_t* data, const std::vector<uint32_t>& starts, uint32_t end,
                                              const SegmentFinder& finder, unsigned threads,
                                              const std::function<void()>& first, Progress* progress) {
  std::vector<SegmentItems> parsed(starts.size());
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t k; (k = next++) < starts.size();) {
      const uint32_t stop = k + 1 < starts.size() ? starts[k + 1] : end;
      parsed[k] = parseSegment(data, starts[k], stop, finder, progress);
    }
  };
  std::vector<std::thread> workers;
  for (unsigned j = 1; j < threads && j <= starts.size(); j++) workers.emplace_back(work);
  first();
  work();
  for (std::thread& t : workers) t.join();
  return parsed;
}

}  // namespace vokpack
