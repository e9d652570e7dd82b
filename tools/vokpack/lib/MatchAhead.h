// Match finding on other threads, ahead of the parser. Workers pass every position of a
// stretch to the tree finder in order and keep each position's matches; the parser takes
// them in the same order instead of searching itself. A walk meets only the positions of
// its own tree, so the trees are shared out among the workers by a class of their hash,
// each worker taking the positions of its classes in order, and the first worker also
// keeps the three-byte table for all. A search reinserts its position whether or not its
// matches are wanted, so searching the positions the parser would only have inserted
// leaves the finder as the parser alone would have: the matches, and the archive, are the
// same for any number of workers.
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
  // Starts `workers` workers (1 to kMaxWorkers) on [from, end). The finder and the bytes it
  // was given must not be touched by anyone else until this is destroyed. Workers that
  // run apart must not reuse a tree slot that another may still read: more than one needs
  // a finder whose slack is more than a ring of chunks, or only one is started.
  MatchAhead(TreeMatchFinder& finder, uint32_t from, uint32_t end, unsigned workers = 1);
  // Lets the workers insert the rest of the stretch (nothing taken is lost) and joins them.
  ~MatchAhead();
  MatchAhead(const MatchAhead&) = delete;
  MatchAhead& operator=(const MatchAhead&) = delete;

  // The matches at pos, as the finder's own search there would have reported them.
  // Positions are taken in rising order, each at most once.
  unsigned find(uint32_t pos, Match* out);
  // Passes pos by: the workers have inserted it already.
  void skip(uint32_t pos) { (void)pos; }

  uint32_t end() const { return end_; }

  static constexpr unsigned kMaxWorkers = 4;

 private:
  // A run of positions: the short match of each (packed, see MatchAhead.cpp) and,
  // per worker, where each position's tree matches start in its list (empty for the
  // positions of other workers' classes).
  struct Chunk {
    std::vector<uint32_t> shortMatch;
    std::vector<uint32_t> first[kMaxWorkers];
    std::vector<uint32_t> matches[kMaxWorkers];
  };
  static constexpr uint32_t kChunkPositions = 2048;
  static constexpr unsigned kChunks = 64;

  void run(unsigned worker);
  void fill(unsigned worker, Chunk& chunk, uint32_t start, uint32_t stop, Match* found);
  void insertRest(unsigned worker, uint32_t start);
  const Chunk& chunkOf(uint32_t pos);

  TreeMatchFinder& finder_;
  const uint32_t from_, end_;
  const unsigned workers_;
  Chunk chunks_[kChunks];
  std::mutex lock_;
  std::condition_variable changed_;
  uint64_t made_[kMaxWorkers] = {};  // chunks each worker has filled
  uint64_t released_ = 0;            // chunks the parser is done with
  uint64_t current_ = UINT64_MAX;
  bool closing_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace vokpack
