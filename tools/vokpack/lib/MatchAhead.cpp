// The workers fill a ring of chunks, each the matches of a run of positions; a worker
// waits when it is a whole ring ahead of the parser, and the parser waits until every
// worker has filled the chunk it reads. One lock per chunk keeps the hand-over cheap next
// to the searches.
#include "MatchAhead.h"

#include <algorithm>

namespace vokpack {

namespace {
// A match kept in a chunk: length << 22 | distance (0: none).
uint32_t packMatch(uint32_t length, uint32_t distance) { return length << 22 | distance; }
Match unpackMatch(uint32_t packed) { return Match{packed >> 22, packed & 0x3FFFFF}; }
}  // namespace

MatchAhead::MatchAhead(TreeMatchFinder& finder, uint32_t from, uint32_t end, unsigned workers)
    : finder_(finder),
      from_(from),
      end_(std::max(from, end)),
      workers_(finder.slack() <= kChunks * kChunkPositions ? 1 : std::min(std::max(workers, 1u), kMaxWorkers)) {
  for (unsigned w = 0; w < workers_; w++) threads_.emplace_back([this, w] { run(w); });
}

MatchAhead::~MatchAhead() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    closing_ = true;
  }
  changed_.notify_all();
  for (std::thread& t : threads_) t.join();
  finder_.noteInserted(end_);
}

void MatchAhead::run(unsigned worker) {
  std::vector<Match> found(finder_.niceLength() + 1);
  for (uint64_t c = 0;; c++) {
    const uint64_t start = from_ + c * kChunkPositions;
    if (start >= end_) return;
    const uint32_t stop = uint32_t(std::min<uint64_t>(end_, start + kChunkPositions));
    {
      std::unique_lock<std::mutex> hold(lock_);
      changed_.wait(hold, [&] { return closing_ || c < released_ + kChunks; });
      if (closing_) return insertRest(worker, uint32_t(start));
    }
    fill(worker, chunks_[c % kChunks], uint32_t(start), stop, found.data());
    {
      std::lock_guard<std::mutex> hold(lock_);
      made_[worker] = c + 1;
    }
    changed_.notify_all();
  }
}

void MatchAhead::fill(unsigned worker, Chunk& chunk, uint32_t start, uint32_t stop, Match* found) {
  std::vector<uint32_t>& first = chunk.first[worker];
  std::vector<uint32_t>& matches = chunk.matches[worker];
  first.clear();
  matches.clear();
  if (worker == 0) chunk.shortMatch.clear();
  for (uint32_t p = start; p < stop; p++) {
    first.push_back(uint32_t(matches.size()));
    if (worker == 0) {
      uint32_t distance = 0;
      const uint32_t n = finder_.shortMatch(p, distance);
      chunk.shortMatch.push_back(n ? packMatch(n, distance) : 0);
    }
    if (finder_.treeClass(p, workers_) != worker) continue;
    const unsigned n = finder_.treeMatches(p, found);
    for (unsigned j = 0; j < n; j++) matches.push_back(packMatch(found[j].length, found[j].distance));
  }
  first.push_back(uint32_t(matches.size()));
}

// Nobody reads on: the rest only goes into the finder, as the parser's own pass would.
void MatchAhead::insertRest(unsigned worker, uint32_t start) {
  for (uint32_t p = start; p < end_; p++) {
    uint32_t distance;
    if (worker == 0) finder_.shortMatch(p, distance);
    if (finder_.treeClass(p, workers_) == worker) finder_.treeMatches(p, nullptr);
  }
}

const MatchAhead::Chunk& MatchAhead::chunkOf(uint32_t pos) {
  const uint64_t c = (pos - from_) / kChunkPositions;
  if (c != current_) {
    std::unique_lock<std::mutex> hold(lock_);
    released_ = c;  // positions rise: the chunks before this one are done with
    changed_.notify_all();
    changed_.wait(hold, [&] { return *std::min_element(made_, made_ + workers_) > c; });
    current_ = c;
  }
  return chunks_[c % kChunks];
}

// The short match first, then the tree's matches longer than it: what find reports.
unsigned MatchAhead::find(uint32_t pos, Match* out) {
  if (pos < from_ || pos >= end_) return 0;
  const Chunk& chunk = chunkOf(pos);
  const uint32_t i = (pos - from_) % kChunkPositions;
  unsigned n = 0;
  uint32_t best = 2;
  if (const uint32_t s = chunk.shortMatch[i]) {
    out[n++] = unpackMatch(s);
    best = out[0].length;
  }
  const unsigned w = finder_.treeClass(pos, workers_);
  const std::vector<uint32_t>& first = chunk.first[w];
  const std::vector<uint32_t>& matches = chunk.matches[w];
  for (uint32_t j = first[i]; j < first[i + 1]; j++) {
    const Match m = unpackMatch(matches[j]);
    if (m.length > best) out[n++] = m;
  }
  return n;
}

}  // namespace vokpack
