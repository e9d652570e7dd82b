#include "SegmentParser.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include "LzStats.h"
#include "TreeMatchFinder.h"

namespace vokpack {

namespace {

constexpr size_t kChunkCodes = 8192;

uint32_t commonLengthOf(const uint8_t* data, uint32_t pos, uint32_t end, uint32_t distance, uint32_t limit) {
  if (distance == 0 || distance > pos) return 0;
  limit = std::min(limit, end - pos);
  uint32_t n = 0;
  while (n < limit && data[pos + n] == data[pos - distance + n]) n++;
  return n;
}

// The segment's own view of the codes its items take, for its prices.
struct SegmentCoder {
  LzMatchState match;
  LzPrices prices;
  Stats recent, chunk;
  size_t chunkCodes = 0;
  std::vector<ParsedItem> out;

  void literal(uint8_t byte) {
    Code c;
    c.sym = byte;
    chunk.add(c);
    if (out.empty() || out.back().length != 0) out.push_back({0, 0});
    out.back().distance++;
  }

  // Takes the parsed items from pos on; returns the position after the last one taken (a
  // match the bytes do not bear out ends the run there).
  uint32_t take(const uint8_t* data, uint32_t pos, uint32_t end, const std::vector<ParsedItem>& items) {
    for (const ParsedItem& it : items) {
      chunkCodes++;
      const uint32_t length = it.length ? commonLengthOf(data, pos, end, it.distance, it.length) : 0;
      unsigned index = 0;
      if (length < 2 || matchCodeOf(match, length, it.distance, index) == MatchCode::kNone) {
        literal(data[pos++]);
        if (it.length) break;  // a match the bytes do not bear out: parse on from here
        continue;
      }
      chunk.add(codeFor(match, length, it.distance));
      out.push_back({length, it.distance});
      pos += length;
      if (length != it.length) break;
    }
    return pos;
  }

  void learn() {
    if (chunkCodes < kChunkCodes) return;
    recent.halve();
    recent.merge(chunk);
    prices.update(recent.main.data(), recent.dist.data(), recent.low.data(), recent.rep.data());
    chunk = Stats();
    chunkCodes = 0;
  }
};

}  // namespace

std::vector<ParsedItem> parseSegment(const uint8_t* data, uint32_t from, uint32_t end, const SegmentFinder& finder,
                                     Progress* progress) {
  TreeMatchFinder tree(finder.hashBits, kLzWindow, kLzMaxDistance, finder.cut, finder.nice);
  tree.setData(data, end);
  std::vector<int32_t> lastPair(65536, -1);
  OptimalParser parser(tree, lastPair);
  for (uint32_t p = from > kLzMaxDistance ? from - kLzMaxDistance : 0; p < from; p++) {
    lastPair[data[p] << 8 | data[p + 1]] = int32_t(p);
    tree.skip(p);
  }
  SegmentCoder coder;
  std::vector<ParsedItem> items;
  uint32_t inserted = from, pos = from, counted = from;
  while (pos < end) {
    if (progress && pos - counted >= kProgressStep) {
      progress->add(pos - counted);
      counted = pos;
    }
    items.clear();
    parser.parse(data, pos, end, coder.match, coder.prices, inserted, items);
    pos = coder.take(data, pos, end, items);
    coder.learn();
  }
  if (progress) progress->add(end - counted);
  return std::move(coder.out);
}

std::vector<uint32_t> segmentStarts(uint32_t from, uint32_t end, size_t segmentBytes) {
  std::vector<uint32_t> starts;
  for (uint32_t at = from + uint32_t(segmentBytes); at < end; at += uint32_t(std::min<size_t>(segmentBytes, end - at)))
    starts.push_back(at);
  return starts;
}

std::vector<std::vector<ParsedItem>> parseSegmentsBeside(const uint8_t* data, const std::vector<uint32_t>& starts,
                                                         uint32_t end, const SegmentFinder& finder, unsigned threads,
                                                         const std::function<void()>& first, Progress* progress) {
  std::vector<std::vector<ParsedItem>> parsed(starts.size());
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
