// The best level's parsing, one table block at a time and in two passes. The first pass
// parses on from the block's start, priced by the codes of the recent past, and ends the
// block where the codes' statistics change enough to pay for new tables (or at a bound on
// its size); the code lengths of that block's codes then price a second pass over the same
// bytes (searched once: the parser keeps their matches), whose items are the block's. Its
// tables are built from the second pass's codes, which the first pass's lengths fit far
// better than the recent past does.
#pragma once

#include <stdint.h>

#include <vector>

#include "LzStats.h"
#include "OptimalParser.h"

namespace vokpack {

class BlockParser {
 public:
  // lastPair: as for OptimalParser.
  BlockParser(TreeMatchFinder& finder, std::vector<int32_t>& lastPair);

  // Parses the next table block of data[pos, end) from state `match` and appends its
  // items (literals as runs: length 0, distance how many; every match checked against the
  // bytes and coded in turn from `match`, which moves past them). Returns the block's end:
  // below end when a new block should start there.
  uint32_t parseBlock(const uint8_t* data, uint32_t pos, uint32_t end, LzMatchState& match, uint32_t& insertedUpTo,
                      std::vector<ParsedItem>& items);

  // The finder started afresh or its positions moved: nothing kept holds.
  void forgetAll() {
    parser_.forgetAll();
    ahead_ = false;
  }
  // A new file that follows none: the recent past is forgotten too.
  void reset() {
    forgetAll();
    recent_ = Stats();
    recentPrices_ = LzPrices();
  }

  void setMatchAhead(MatchAhead* ahead) { parser_.setMatchAhead(ahead); }

  // Blocks whose second pass led to other tables than the first's (tests check that the
  // writer copes: it builds the tables it writes from the items it codes).
  uint64_t repricedBlocks() const { return repriced_; }

 private:
  uint32_t firstPass(const uint8_t* data, uint32_t pos, uint32_t end, const LzMatchState& match,
                     uint32_t& insertedUpTo, Stats& block);
  void learn(const Stats& chunk);

  OptimalParser parser_;
  LzPrices recentPrices_, blockPrices_;
  Stats recent_;
  std::vector<ParsedItem> stretch_;
  // The first pass's own state: how far it has parsed, and the chunk past the last block.
  bool ahead_ = false;
  uint32_t scoutPos_ = 0, pendingStart_ = 0;
  LzMatchState scoutState_;
  Stats pending_;
  size_t pendingCodes_ = 0;
  uint64_t repriced_ = 0;
};

}  // namespace vokpack
