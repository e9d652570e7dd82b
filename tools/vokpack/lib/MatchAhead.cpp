// The worker fills a ring of chunks, each the matches of a run of positions; it waits
// when it is a whole ring ahead of the parser, and the parser waits when it catches up.
// One lock per chunk keeps the hand-over cheap next to the searches.
#include "MatchAhead.h"

#include <algorithm>

namespace vokpack {

MatchAhead::MatchAhead(TreeMatchFinder& finder, uint32_t from, uint32_t end)
    : finder_(finder), from_(from), end_(std::max(from, end)) {
  worker_ = std::thread([this] { run(); });
}

MatchAhead::~MatchAhead() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    closing_ = true;
  }
  changed_.notify_all();
  worker_.join();
}

void MatchAhead::run() {
  std::vector<Match> found(finder_.niceLength() + 1);
  for (uint64_t c = 0;; c++) {
    const uint64_t start = from_ + c * kChunkPositions;
    if (start >= end_) return;
    const uint32_t stop = uint32_t(std::min<uint64_t>(end_, start + kChunkPositions));
    {
      std::unique_lock<std::mutex> hold(lock_);
      changed_.wait(hold, [&] { return closing_ || c < released_ + kChunks; });
      if (closing_) {
        // Nobody reads on: the rest only goes into the finder, as the parser's own pass would.
        for (uint32_t p = uint32_t(start); p < end_; p++) finder_.skip(p);
        return;
      }
    }
    Chunk& chunk = chunks_[c % kChunks];
    chunk.first.clear();
    chunk.matches.clear();
    for (uint32_t p = uint32_t(start); p < stop; p++) {
      chunk.first.push_back(uint32_t(chunk.matches.size()));
      const unsigned n = finder_.find(p, found.data());
      for (unsigned j = 0; j < n; j++) chunk.matches.push_back(found[j].length << 22 | found[j].distance);
    }
    chunk.first.push_back(uint32_t(chunk.matches.size()));
    {
      std::lock_guard<std::mutex> hold(lock_);
      made_ = c + 1;
    }
    changed_.notify_all();
  }
}

const MatchAhead::Chunk& MatchAhead::chunkOf(uint32_t pos) {
  const uint64_t c = (pos - from_) / kChunkPositions;
  if (c != current_) {
    std::unique_lock<std::mutex> hold(lock_);
    released_ = c;  // positions rise: the chunks before this one are done with
    changed_.notify_all();
    changed_.wait(hold, [&] { return made_ > c; });
    current_ = c;
  }
  return chunks_[c % kChunks];
}

unsigned MatchAhead::find(uint32_t pos, Match* out) {
  if (pos < from_ || pos >= end_) return 0;
  const Chunk& chunk = chunkOf(pos);
  const uint32_t i = (pos - from_) % kChunkPositions;
  unsigned n = 0;
  for (uint32_t j = chunk.first[i]; j < chunk.first[i + 1]; j++)
    out[n++] = Match{chunk.matches[j] >> 22, chunk.matches[j] & 0x3FFFFF};
  return n;
}

}  // namespace vokpack
