// The first pass gathers its codes in chunks; a chunk joins the block unless coding the two
// apart saves more than a table block costs, and the block ends where a chunk that does not
// join starts (that chunk is parsed again as the next block's start, from the matches kept).
#include "BlockParser.h"

#include <algorithm>

#include "HuffmanLengths.h"

namespace vokpack {

namespace {

constexpr size_t kChunkCodes = 8192;
constexpr size_t kMaxBlockCodes = size_t(1) << 20;
// The matches kept for the second pass grow with the positions searched (about 25 bytes
// each): they end a block too.
constexpr size_t kMaxKeptPositions = size_t(2) << 20;
// About what a table block costs, in bits.
constexpr double kTableBits = 600;

uint32_t commonLengthOf(const uint8_t* data, uint32_t pos, uint32_t end, uint32_t distance, uint32_t limit) {
  if (distance == 0 || distance > pos) return 0;
  limit = std::min(limit, end - pos);
  uint32_t n = 0;
  while (n < limit && data[pos + n] == data[pos - distance + n]) n++;
  return n;
}

// Codes the parsed items from pos on in state `match`, counting them in stats and
// appending them to out (when given). Returns the position after the last one taken: a
// match the bytes do not bear out, or that has no code, ends the run there as a literal.
uint32_t takeItems(const uint8_t* data, uint32_t pos, uint32_t end, const std::vector<ParsedItem>& items,
                   LzMatchState& match, Stats& stats, size_t& codes, std::vector<ParsedItem>* out) {
  for (const ParsedItem& it : items) {
    codes++;
    const uint32_t length = it.length ? commonLengthOf(data, pos, end, it.distance, it.length) : 0;
    unsigned index = 0;
    if (length < 2 || matchCodeOf(match, length, it.distance, index) == MatchCode::kNone) {
      Code c;
      c.sym = data[pos++];
      stats.add(c);
      if (out) {
        if (out->empty() || out->back().length != 0) out->push_back({0, 0});
        out->back().distance++;
      }
      if (it.length) break;
      continue;
    }
    stats.add(codeFor(match, length, it.distance));
    if (out) out->push_back({length, it.distance});
    pos += length;
    if (length != it.length) break;
  }
  return pos;
}

bool worthSplitting(const Stats& block, const Stats& chunk) {
  Stats joined = block;
  joined.merge(chunk);
  return entropyBits(joined) > entropyBits(block) + entropyBits(chunk) + kTableBits;
}

}  // namespace

BlockParser::BlockParser(TreeMatchFinder& finder, std::vector<int32_t>& lastPair) : parser_(finder, lastPair) {}

void BlockParser::learn(const Stats& chunk) {
  recent_.halve();
  recent_.merge(chunk);
  recentPrices_.update(recent_.main.data(), recent_.dist.data(), recent_.low.data(), recent_.rep.data());
}

// Parses on from pos priced by the recent past; returns where the block ends and leaves
// its codes' counts in block. The first pass runs on ahead of the blocks: the chunk that
// did not join the last block starts the next one, so no byte is parsed twice by it.
uint32_t BlockParser::firstPass(const uint8_t* data, uint32_t pos, uint32_t end, const LzMatchState& match,
                                uint32_t& insertedUpTo, Stats& block) {
  if (!ahead_ || pendingStart_ != pos || scoutPos_ > end) {
    scoutState_ = match;
    scoutPos_ = pos;
    pending_ = Stats();
    pendingCodes_ = 0;
  }
  ahead_ = false;
  size_t blockCodes = 0;
  uint32_t chunkStart = pos;
  for (;;) {
    if (scoutPos_ < end && pendingCodes_ < kChunkCodes) {
      stretch_.clear();
      parser_.parse(data, scoutPos_, end, scoutState_, recentPrices_, insertedUpTo, stretch_);
      scoutPos_ = takeItems(data, scoutPos_, end, stretch_, scoutState_, pending_, pendingCodes_, nullptr);
      continue;
    }
    const bool full = blockCodes + pendingCodes_ > kMaxBlockCodes || parser_.keptPositions() > kMaxKeptPositions;
    if (blockCodes && (full || worthSplitting(block, pending_))) {
      ahead_ = true;
      pendingStart_ = chunkStart;
      return chunkStart;
    }
    block.merge(pending_);
    learn(pending_);
    blockCodes += pendingCodes_;
    pending_ = Stats();
    pendingCodes_ = 0;
    chunkStart = scoutPos_;
    if (scoutPos_ >= end) return end;
  }
}

uint32_t BlockParser::parseBlock(const uint8_t* data, uint32_t pos, uint32_t end, LzMatchState& match,
                                 uint32_t& insertedUpTo, std::vector<ParsedItem>& items) {
  parser_.forgetBefore(pos);
  Stats first;
  const uint32_t blockEnd = firstPass(data, pos, end, match, insertedUpTo, first);
  first.main[256]++;  // the block's end code
  const std::vector<uint8_t> mainLen = limitedCodeLengths(first.main, 15), distLen = limitedCodeLengths(first.dist, 15),
                             lowLen = limitedCodeLengths(first.low, 15), repLen = limitedCodeLengths(first.rep, 15);
  blockPrices_.useLengths(mainLen.data(), distLen.data(), lowLen.data(), repLen.data());
  Stats second;
  size_t codes = 0;
  for (uint32_t at = pos; at < blockEnd;) {
    stretch_.clear();
    parser_.parse(data, at, blockEnd, match, blockPrices_, insertedUpTo, stretch_);
    at = takeItems(data, at, blockEnd, stretch_, match, second, codes, &items);
  }
  second.main[256]++;
  if (limitedCodeLengths(second.main, 15) != mainLen || limitedCodeLengths(second.dist, 15) != distLen ||
      limitedCodeLengths(second.low, 15) != lowLen || limitedCodeLengths(second.rep, 15) != repLen)
    repriced_++;
  return blockEnd;
}

}  // namespace vokpack
