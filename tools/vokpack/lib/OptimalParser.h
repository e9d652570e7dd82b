// Price-based parsing for the best level. Within a stretch of up to a few thousand bytes it
// finds the cheapest way to code the bytes as literals and matches (the previous match, the
// recent distances, short distances and new matches), each priced by the code lengths the
// current statistics give, and tracking for every way the decoder's match state it leads to.
// A stretch ends where no match crosses, where a match of the nice length starts (it is
// taken at once: nothing beats it by much) or at the stretch limit.
#pragma once

#include <stdint.h>

#include <vector>

#include "LzCodes.h"
#include "MatchAhead.h"
#include "TreeMatchFinder.h"

namespace vokpack {

// Prices in sixteenths of a bit.
struct LzPrices {
  uint32_t main[kMainSymbols], dist[kDistSymbols], low[kLowSymbols], rep[kRepSymbols];
  // Length parts: of new matches by coded length - 3, of repeats by length - 2.
  uint32_t newLength[256], repeatLength[256];

  LzPrices();
  // From symbol counts; unseen symbols are priced as rare, not as impossible.
  void update(const uint32_t* mainCounts, const uint32_t* distCounts, const uint32_t* lowCounts,
              const uint32_t* repCounts);
  // From the code lengths of a table block; symbols without a code are priced as rare.
  void useLengths(const uint8_t* mainLengths, const uint8_t* distLengths, const uint8_t* lowLengths,
                  const uint8_t* repLengths);
  // The price of a match in state s, or kNoPrice when it has no code there.
  uint32_t match(const LzMatchState& s, uint32_t length, uint32_t distance) const;
  // The distance part of a new match.
  uint32_t distance(uint32_t distance) const;

 private:
  void priceLengths();
};

constexpr uint32_t kNoPrice = UINT32_MAX / 2;

struct ParsedItem {
  uint32_t length;    // 0: a literal
  uint32_t distance;
};

class OptimalParser {
 public:
  // lastPair: the last position of each two-byte pair, kept up to date as positions pass.
  OptimalParser(TreeMatchFinder& finder, std::vector<int32_t>& lastPair);

  // Parses a stretch of data[pos, end) that starts in state s and appends its items;
  // positions below insertedUpTo are in the finder already, and it moves up as the parser
  // inserts. Returns the position after the last item. The matches of every position
  // searched are kept, so that bytes parsed again (priced otherwise) see the same matches
  // without searching again; a position the finder passed without a search has none.
  uint32_t parse(const uint8_t* data, uint32_t pos, uint32_t end, const LzMatchState& s, const LzPrices& prices,
                 uint32_t& insertedUpTo, std::vector<ParsedItem>& items);

  // Drops the kept matches of the positions before pos (all: the finder started afresh
  // or its positions moved).
  void forgetBefore(uint32_t pos);
  void forgetAll();
  size_t keptPositions() const { return kept_.pos.size(); }

  // While set, the searches come from a worker running ahead over the finder (null: the
  // parser searches itself).
  void setMatchAhead(MatchAhead* ahead) { matchAhead_ = ahead; }

 private:
  struct Node {
    uint32_t price;
    uint32_t from;
    ParsedItem item;
    LzMatchState state;
  };

  unsigned matchesAt(const uint8_t* data, uint32_t pos, uint32_t end, uint32_t& insertedUpTo);
  void relax(uint32_t at, uint32_t price, uint32_t from, ParsedItem item);
  uint32_t takeLong(const uint8_t* data, uint32_t pos, uint32_t end, ParsedItem long_, uint32_t& insertedUpTo,
                    std::vector<ParsedItem>& items);
  void backtrack(uint32_t cur, std::vector<ParsedItem>& items) const;

  // The matches of the searched positions still kept, in position order; a match is
  // packed as length << 22 | distance.
  struct Kept {
    std::vector<uint32_t> pos, first, matches;
    std::vector<uint16_t> shortDistance;
    size_t cursor = 0;  // where the last look-up ended
  };
  unsigned keptAt(uint32_t pos);
  void keep(uint32_t pos, unsigned count);

  TreeMatchFinder& finder_;
  MatchAhead* matchAhead_ = nullptr;
  Kept kept_;
  std::vector<int32_t>& lastPair_;
  std::vector<Node> nodes_;
  std::vector<Match> matches_;
  uint32_t reached_ = 0;
  uint32_t shortDistance_ = 0;  // a two-byte match within 256 bytes at the last position searched
};

}  // namespace vokpack
