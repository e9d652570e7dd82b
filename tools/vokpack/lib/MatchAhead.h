// Match finding on a second thread, ahead of the parser. A worker passes every position
// of a stretch to the tree finder in order and keeps each position's matches; the parser
// takes them in the same order instead of searching itself. A search reinserts its
// position whether or not its matches are wanted, so searching the positions the parser
// would only have inserted leaves the finder as the parser alone would have: the matches,
// and the archive, are the same with or without the worker.
#pragma once

#include <stdint.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "TreeMatchFinder.h"

namespace vokpack {

class MatchAhead {
 public:
  // Starts the worker on [from, end). The finder and the bytes it was given must not be
  // touched by anyone else until this is destroyed.
  MatchAhead(TreeMatchFinder& finder, uint32_t from, uint32_t end);
  // Lets the worker insert the rest of the stretch (nothing taken is lost) and joins it.
  ~MatchAhead();
  MatchAhead(const MatchAhead&) = delete;
  MatchAhead& operator=(const MatchAhead&) = delete;

  // The matches at pos, as the finder's own search there would have reported them.
  // Positions are taken in rising order, each at most once.
  unsigned find(uint32_t pos, Match* out);
  // Passes pos by: the worker has inserted it already.
  void skip(uint32_t pos) { (void)pos; }

  uint32_t end() const { return end_; }

 private:
  struct Chunk {
    std::vector<uint32_t> first;    // per position: where its matches start
    std::vector<uint32_t> matches;  // length << 22 | distance
  };
  static constexpr uint32_t kChunkPositions = 2048;
  static constexpr unsigned kChunks = 64;

  void run();
  const Chunk& chunkOf(uint32_t pos);

  TreeMatchFinder& finder_;
  const uint32_t from_, end_;
  Chunk chunks_[kChunks];
  std::mutex lock_;
  std::condition_variable changed_;
  uint64_t made_ = 0;      // chunks the worker has filled
  uint64_t released_ = 0;  // chunks the parser is done with
  uint64_t current_ = UINT64_MAX;
  bool closing_ = false;
  std::thread worker_;
};

}  // namespace vokpack
