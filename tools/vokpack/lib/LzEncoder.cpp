// The LZ compressor. The data is parsed into items and each item is mapped to a code,
// tracking the decoder's state (recent distances, previous match, window positions); items
// gather into blocks, and a block is written with its own tables when its statistics differ
// enough from the block before it to pay for a new table block (at the best level the
// parser decides where blocks end).
#include "LzEncoder.h"

#include <stdint.h>
#include <string.h>

#include <algorithm>

#include "BitWriter.h"
#include "BlockParser.h"
#include "HuffmanLengths.h"
#include "LzCodes.h"
#include "LzStats.h"
#include "MatchAhead.h"
#include "MatchFinder.h"
#include "SegmentParser.h"
#include "TreeMatchFinder.h"

namespace vokpack {

namespace {

constexpr uint32_t kWindow = kLzWindow;
constexpr uint32_t kMask = kWindow - 1;
constexpr uint32_t kMaxDistance = kLzMaxDistance;
// The decoder flushes when fewer than this many bytes are free before its flushed position.
constexpr uint32_t kDecoderMargin = 260;
constexpr unsigned kMain = kMainSymbols, kDist = kDistSymbols, kLow = kLowSymbols;
constexpr unsigned kAllLengths = 404;
constexpr size_t kSegment = size_t(64) << 20;
// One stream is parsed in stretches of this size side by side at the best level; a
// stretch's finder first sees the window before it, which costs a stretch of half its
// size (4 MB), so longer ones waste less and shorter ones share the work more evenly.
constexpr size_t kParallelSegment = size_t(8) << 20;
// A stretch too short for segments has its matches searched by workers ahead of the
// parser when processors are free; below this the threads cost more than they save.
constexpr uint32_t kSearchAheadMin = 16 * 1024;
constexpr size_t kChunkCodes = 8192;
constexpr size_t kMaxBlockCodes = size_t(1) << 20;

struct Params {
  unsigned depth;
  uint32_t nice;
  int lazy;
  bool adaptive;
  unsigned hashBits;
  bool optimal;  // price-based parsing over binary trees (depth: the tree cut)
};

Params paramsFor(int level) {
  switch (level) {
    case 1: return {4, 24, 0, false, 16, false};
    case 2: return {16, 64, 0, false, 17, false};
    case 3: return {48, 128, 1, true, 18, false};
    case 4: return {160, 260, 1, true, 18, false};
    default: return {32, 128, 0, true, 20, true};
  }
}

// A pre-code symbol of a table block with its extra bits.
struct PreItem {
  uint8_t sym;
  uint8_t extraBits;
  uint8_t extra;
};

std::vector<PreItem> preItemsOf(const uint8_t* lengths, const uint8_t* prev, bool delta) {
  std::vector<PreItem> items;
  for (unsigned i = 0; i < kAllLengths;) {
    const uint8_t v = lengths[i];
    unsigned run = 1;
    if (v == 0) {
      while (i + run < kAllLengths && lengths[i + run] == 0 && run < 138) run++;
      if (run >= 11) {
        items.push_back({19, 7, uint8_t(run - 11)});
        i += run;
        continue;
      }
      if (run >= 3) {
        items.push_back({18, 3, uint8_t(run - 3)});
        i += run;
        continue;
      }
    } else if (i > 0 && lengths[i - 1] == v) {
      run = 0;
      while (i + run < kAllLengths && lengths[i + run] == v && run < 138) run++;
      if (run >= 11) {
        items.push_back({17, 7, uint8_t(run - 11)});
        i += run;
        continue;
      }
      if (run >= 3) {
        items.push_back({16, 3, uint8_t(run - 3)});
        i += run;
        continue;
      }
    }
    items.push_back({uint8_t(delta ? (v - prev[i]) & 15 : v), 0, 0});
    i++;
  }
  return items;
}

void writePreLengths(BitWriter& w, const std::vector<uint8_t>& pre) {
  for (unsigned i = 0; i < pre.size();) {
    if (pre[i] == 0) {
      unsigned run = 0;
      while (i + run < pre.size() && pre[i + run] == 0) run++;
      if (run >= 3) {
        const unsigned z = std::min(run, 17u) - 2;
        w.put(15, 4);
        w.put(z, 4);
        i += z + 2;
        continue;
      }
    }
    w.put(pre[i], 4);
    if (pre[i] == 15) w.put(0, 4);
    i++;
  }
}

// Writes one table form into w; returns nothing (the caller measured it).
void writeTableForm(BitWriter& w, const std::vector<PreItem>& items, bool delta) {
  std::vector<uint32_t> freq(20, 0);
  for (const PreItem& p : items) freq[p.sym]++;
  const std::vector<uint8_t> preLengths = limitedCodeLengths(freq, 15);
  const std::vector<uint32_t> preCodes = canonicalCodes(preLengths);
  w.put(0, 1);  // an LZ block
  w.put(delta ? 1 : 0, 1);
  writePreLengths(w, preLengths);
  for (const PreItem& p : items) {
    w.put(preCodes[p.sym], preLengths[p.sym]);
    if (p.extraBits) w.put(p.extra, p.extraBits);
  }
}

}  // namespace

struct LzEncoder::State {
  explicit State(int level) : params(paramsFor(level)) {
    if (params.optimal) {
      makeTree(kWindow);
    } else {
      chains.reset(new MatchFinder(params.hashBits, kWindow));
    }
  }

  Params params;
  unsigned threads = 1;
  size_t segmentBytes = kParallelSegment;
  LzEncoder::Counts counts;
  std::unique_ptr<MatchFinder> chains;    // greedy and lazy levels
  std::unique_ptr<TreeMatchFinder> tree;  // the price-based level
  std::unique_ptr<BlockParser> optimal;
  std::vector<ParsedItem> items;
  Progress* progress = nullptr;
  std::vector<uint8_t> history;
  uint32_t insertedUpTo = 0;
  std::vector<int32_t> lastPair = std::vector<int32_t>(65536, -1);  // last position of each byte pair

  // The decoder's state, mirrored.
  LzMatchState match;
  uint32_t writePos = 0, flushedPos = 0;
  int lowCarry = 0;
  uint8_t prevLengths[kAllLengths] = {};
  bool tablesValid = false;
  std::vector<uint8_t> mainLen, distLen, lowLen, repLen;  // tables in force

  // The file being written.
  BitWriter out;
  bool firstBlockOfFile = true;
  std::vector<Bytes> filterDefinitions;  // payloads of the file's symbol-257 codes
  // Definitions still to write, by position in the data given to encodeDefined, and where
  // that data starts in the history.
  std::vector<std::pair<size_t, Bytes>> marks;
  size_t nextMark = 0;
  int64_t markOrigin = 0;
  std::vector<Code> block, chunk;
  Stats blockStats, chunkStats;

  // slots: tree slots for one window, or for two, where match-finding workers that run
  // apart (MatchAhead) must never reuse a slot another may still read. The matches are
  // those of one window either way.
  void makeTree(uint32_t slots) {
    tree.reset(new TreeMatchFinder(params.hashBits, slots, kMaxDistance, params.depth, params.nice));
    optimal.reset(new BlockParser(*tree, lastPair));
  }

  void setData() {
    if (chains) chains->setData(history.data(), history.size());
    if (tree) tree->setData(history.data(), history.size());
  }

  void resetAll() {
    history.clear();
    if (chains) chains->reset();
    if (tree) tree->reset();
    if (optimal) optimal->reset();
    std::fill(lastPair.begin(), lastPair.end(), -1);
    insertedUpTo = 0;
    match = LzMatchState();
    writePos = flushedPos = 0;
    lowCarry = 0;
    memset(prevLengths, 0, sizeof prevLengths);
    tablesValid = false;
  }

  // --- Parsing ---------------------------------------------------------------------------
  struct Choice {
    uint32_t length = 0, distance = 0;
    int gain = 0;
  };

  void insertUpTo(uint32_t pos) {
    for (; insertedUpTo < pos; insertedUpTo++) {
      if (size_t(insertedUpTo) + 3 > history.size()) break;
      chains->insert(insertedUpTo);
      lastPair[history[insertedUpTo] << 8 | history[insertedUpTo + 1]] = int32_t(insertedUpTo);
    }
  }

  static int distanceCost(uint32_t distance) {
    const unsigned slot = kSlots.slotOf(distance - 1);
    return 6 + kSlots.bits[slot];
  }

  Choice best(uint32_t pos) {
    insertUpTo(pos);
    Choice c;
    const uint32_t prevLen = match.prevLen, prevDist = match.prevDist;
    if (prevLen != 0 && prevDist <= pos && chains->matchLength(pos, prevDist, prevLen) == prevLen)
      c = {prevLen, prevDist, int(prevLen) * 8 - 8};
    for (unsigned i = 0; i < 4; i++) {
      const uint32_t d = match.recent[i];
      if (d == 0 || d > pos || d > kMaxDistance) continue;
      const uint32_t n = chains->matchLength(pos, d, 257);
      const int gain = int(n) * 8 - 9 - int(i);
      if (n >= 2 && gain > c.gain) c = {n, d, gain};
    }
    const Match m = chains->longest(pos, 260, params.depth, params.nice);
    if (m.length >= 3 && m.distance <= kMaxDistance) {
      const uint32_t bonus = bonusOf(m.distance);
      const uint32_t n = std::min(m.length, 258 + bonus);
      const int gain = int(n) * 8 - 8 - distanceCost(m.distance);
      if (n >= 3 + bonus && gain > c.gain) c = {n, m.distance, gain};
    }
    if (c.length == 0 && pos + 2 <= history.size()) {
      // A two-byte match at a short distance (codes 263 to 270) beats two literals.
      const int32_t at = lastPair[history[pos] << 8 | history[pos + 1]];
      if (at >= 0 && pos - uint32_t(at) <= 256) c = {2, pos - uint32_t(at), 2};
    }
    return c;
  }

  // --- Mapping items to codes -----------------------------------------------------------
  Code mapMatch(uint32_t length, uint32_t distance) { return codeFor(match, length, distance); }

  // Free bytes before the decoder's flushed position, after the flush its loop would do.
  uint32_t decoderRoom() {
    if (flushedPos != writePos && ((flushedPos - writePos) & kMask) < kDecoderMargin) flushedPos = writePos;
    return flushedPos == writePos ? kWindow : (flushedPos - writePos) & kMask;
  }

  void emitLiteral(uint8_t byte) {
    decoderRoom();
    Code c;
    c.sym = byte;
    addCode(c);
    writePos = (writePos + 1) & kMask;
  }

  // Returns the length actually coded: never one that would fill the decoder's free
  // window space exactly (a decoder without the window-full guard would lose it).
  uint32_t emitMatch(uint32_t length, uint32_t distance) {
    const uint32_t room = decoderRoom();
    if (length >= room) length = room - 1;
    addCode(mapMatch(length, distance));
    writePos = (writePos + length) & kMask;
    return length;
  }

  void parse(uint32_t from, uint32_t end) {
    if (optimal) return parseOptimal(from, end);
    // Look-ahead results stay valid across a literal (it changes no decoder state), so
    // the lazy check's work is reused at the next position.
    Choice ahead[3];
    uint32_t aheadPos[3] = {UINT32_MAX, UINT32_MAX, UINT32_MAX};
    auto choiceAt = [&](uint32_t p) {
      const unsigned slot = p % 3;
      if (aheadPos[slot] != p) {
        ahead[slot] = best(p);
        aheadPos[slot] = p;
      }
      return ahead[slot];
    };
    uint32_t pos = from, counted = from;
    while (pos < end) {
      count(pos, counted, false);
      Choice cur = choiceAt(pos);
      if (cur.length >= 2 && params.lazy > 0 && cur.length < params.nice) {
        bool later = false;
        for (int k = 1; k <= params.lazy && pos + k < end && !later; k++) {
          const Choice next = choiceAt(pos + k);
          later = next.gain > cur.gain + 8 * (k - 1) + (k == 1 ? 0 : 4);
        }
        if (later) cur.length = 0;
      }
      if (cur.length < 2) {
        emitLiteral(history[pos]);
        pos++;
        continue;
      }
      pos += emitMatch(cur.length, cur.distance);
      aheadPos[0] = aheadPos[1] = aheadPos[2] = UINT32_MAX;
      if (params.depth <= 4) insertedUpTo = std::max(insertedUpTo, pos > 16 ? pos - 16 : 0);
    }
    count(end, counted, true);
  }

  void parseOptimal(uint32_t from, uint32_t end) {
    // Bytes that went past as another block kind or in stretches parsed apart still belong
    // to the window, as far back as a match reaches.
    if (from > insertedUpTo + kMaxDistance) {
      tree->reset();
      optimal->forgetAll();
      std::fill(lastPair.begin(), lastPair.end(), -1);
      insertedUpTo = from - kMaxDistance;
    }
    for (; insertedUpTo < from; insertedUpTo++) {
      if (size_t(insertedUpTo) + 2 <= history.size())
        lastPair[history[insertedUpTo] << 8 | history[insertedUpTo + 1]] = int32_t(insertedUpTo);
      tree->skip(insertedUpTo);
    }
    if (end - from <= segmentBytes) {
      if (threads > 1 && end - from >= kSearchAheadMin) return parseSearchingAhead(from, end);
      return parseMarked(from, end);
    }
    // The first stretch is parsed here with the writer's own state while workers parse
    // the others apart (counting their bytes as they go); then their items are coded in order.
    const uint32_t first = from + uint32_t(segmentBytes);
    const std::vector<uint32_t> starts = segmentStarts(from, end, segmentBytes);
    std::vector<SegmentItems> parsed =
        parseSegmentsBeside(history.data(), starts, end, {params.hashBits, params.depth, params.nice}, threads,
                            [&] { parseMarked(from, first); }, progress);
    for (size_t k = 0; k < starts.size(); k++) {
      // The segment's blocks were priced apart from the writer's: its first starts afresh.
      endBlock();
      emitParsed(starts[k], parsed[k].items, parsed[k].blockEnds);
      counts.repricedTables += parsed[k].repricedBlocks;
      parsed[k] = SegmentItems();
    }
  }

  // The parse with the finder's searches made by workers running ahead. They insert
  // every position of the stretch; those the parser did not reach (none, as it parses to
  // the end) join the pair table as they would have later.
  void parseSearchingAhead(uint32_t from, uint32_t end) {
    {
      MatchAhead ahead(*tree, from, end, threads);
      optimal->setMatchAhead(&ahead);
      parseMarked(from, end);
      optimal->setMatchAhead(nullptr);
    }
    for (; insertedUpTo < end; insertedUpTo++)
      if (size_t(insertedUpTo) + 2 <= history.size())
        lastPair[history[insertedUpTo] << 8 | history[insertedUpTo + 1]] = int32_t(insertedUpTo);
  }

  // Parses up to each definition's position, writes it and goes on.
  void parseMarked(uint32_t from, uint32_t end) {
    while (markPending() && markAt() < end) {
      const uint32_t at = std::max(from, markAt());
      parseLive(from, at);
      defineDue(at);
      from = at;
    }
    parseLive(from, end);
  }

  // Parses table block after table block; the blocks end where the parser ends them.
  void parseLive(uint32_t from, uint32_t end) {
    uint32_t pos = from, counted = from;
    const uint64_t repriced = optimal->repricedBlocks();
    while (pos < end) {
      count(pos, counted, false);
      items.clear();
      // The parser codes the items from a copy of the writer's state: the writer maps
      // them again, with any cut the decoder's window asks for.
      LzMatchState parsed = match;
      const uint32_t blockEnd = optimal->parseBlock(history.data(), pos, end, parsed, insertedUpTo, items);
      emitParsed(pos, items, {});
      pos = blockEnd;
      if (pos < end) endBlock();
    }
    counts.repricedTables += optimal->repricedBlocks() - repriced;
    count(end, counted, true);
  }

  // Ends the block being gathered (if any): the next codes start a block with new tables.
  void endBlock() {
    takeChunk();
    if (!block.empty()) closeBlock(false, false);
  }

  // Codes parsed items from pos on (a block of the writer's own parse, or a worker's
  // segment with the ends of its blocks, where the writer ends its own). Each item was
  // checked against the bytes; a match that has no code in this state (the worker started
  // from another one), that the decoder's window makes shorter or that a filter definition
  // cuts goes on as literals and shorter matches.
  void emitParsed(uint32_t pos, const std::vector<ParsedItem>& parsed, const std::vector<uint32_t>& blockEnds) {
    size_t nextEnd = 0;
    for (const ParsedItem& it : parsed) {
      for (; nextEnd < blockEnds.size() && blockEnds[nextEnd] <= pos; nextEnd++) endBlock();
      if (it.length == 0) {
        for (uint32_t k = 0; k < it.distance; k++) {
          defineDue(pos);
          emitLiteral(history[pos++]);
        }
        continue;
      }
      for (uint32_t left = it.length; left > 0;) {
        defineDue(pos);
        const uint32_t take = markPending() && markAt() - pos < left ? markAt() - pos : left;
        unsigned index = 0;
        if (take >= 2 && matchCodeOf(match, take, it.distance, index) != MatchCode::kNone) {
          const uint32_t n = emitMatch(take, it.distance);
          pos += n;
          left -= n;
        } else {
          emitLiteral(history[pos++]);
          left--;
        }
      }
    }
  }

  void count(uint32_t pos, uint32_t& counted, bool rest) {
    if (progress && (rest || pos - counted >= kProgressStep)) {
      progress->add(pos - counted);
      counted = pos;
    }
  }

  // --- Filter definitions ------------------------------------------------------------------
  void define(const Bytes& definition) {
    Code c;
    c.sym = 257;
    c.distExtra = uint32_t(filterDefinitions.size());
    filterDefinitions.push_back(definition);
    addCode(c);
  }

  bool markPending() const { return nextMark < marks.size(); }
  uint32_t markAt() const { return uint32_t(int64_t(marks[nextMark].first) + markOrigin); }

  // Writes the definitions whose blocks start at pos (or before: none should).
  void defineDue(uint32_t pos) {
    for (; markPending() && markAt() <= pos; nextMark++) define(marks[nextMark].second);
  }

  // --- Blocks -----------------------------------------------------------------------------
  void addCode(const Code& c) {
    chunk.push_back(c);
    chunkStats.add(c);
    if (chunk.size() >= kChunkCodes) takeChunk();
  }

  void takeChunk() {
    if (chunk.empty()) return;
    bool split = block.size() >= kMaxBlockCodes || (!params.adaptive && block.size() >= 65536);
    // At the best level the parser chose where blocks end.
    if (!split && params.adaptive && !optimal && !block.empty()) {
      Stats joined = blockStats;
      joined.merge(chunkStats);
      split = entropyBits(joined) > entropyBits(blockStats) + entropyBits(chunkStats) + 600;
    }
    if (split && !block.empty()) closeBlock(false, false);
    block.insert(block.end(), chunk.begin(), chunk.end());
    blockStats.merge(chunkStats);
    chunk.clear();
    chunkStats = Stats();
  }

  // Marks the runs of sixteen new matches (slot >= 10) that share their low distance bits:
  // the first codes lowDist symbol 16, the fifteen after it code nothing.
  void markLowRepeats(bool allowed) {
    int carry = lowCarry;
    std::vector<size_t> wide;
    for (size_t i = 0; i < block.size(); i++)
      if (block[i].sym >= 271 && block[i].distSlot >= 10) wide.push_back(i);
    for (size_t k = 0; k < wide.size();) {
      Code& c = block[wide[k]];
      bool run = allowed && c.low == carry && k + 15 < wide.size();
      for (size_t j = 1; run && j <= 15; j++) run = block[wide[k + j]].low == carry;
      if (run) {
        c.lowMode = kLowStartRepeat;
        for (size_t j = 1; j <= 15; j++) block[wide[k + j]].lowMode = kLowImplied;
        k += 16;
      } else {
        c.lowMode = kLowExplicit;
        carry = c.low;
        k++;
      }
    }
  }

  static bool covers(const std::vector<uint8_t>& lengths, const std::vector<uint32_t>& freq) {
    for (size_t i = 0; i < freq.size(); i++)
      if (freq[i] && !lengths[i]) return false;
    return true;
  }

  static uint64_t codedBits(const std::vector<uint8_t>& lengths, const std::vector<uint32_t>& freq) {
    uint64_t bits = 0;
    for (size_t i = 0; i < freq.size(); i++) bits += uint64_t(freq[i]) * lengths[i];
    return bits;
  }

  Stats finalStats() {
    Stats s;
    for (const Code& c : block) s.add(c);
    s.main[256]++;  // every block ends with symbol 256
    return s;
  }

  uint64_t bitsWith(const Stats& s) const {
    return codedBits(mainLen, s.main) + codedBits(distLen, s.dist) + codedBits(lowLen, s.low) + codedBits(repLen, s.rep);
  }

  // Writes the current block: its tables unless the tables in force serve it as well
  // (only at the start of a solid file), its codes and the end code.
  void closeBlock(bool endOfFile, bool keepTables) {
    bool reuse = false;
    if (firstBlockOfFile && tablesValid) {
      markLowRepeats(!lowLen.empty() && lowLen[16] != 0);
      const Stats s = finalStats();
      if (covers(mainLen, s.main) && covers(distLen, s.dist) && covers(lowLen, s.low) && covers(repLen, s.rep)) {
        const double fresh = entropyBits(s) + 8 * 60;
        reuse = double(bitsWith(s)) <= fresh;
      }
      if (!reuse) {
        // Symbol 256 then "1": new tables follow in this file.
        put(256);
        out.put(1, 1);
      }
    }
    if (reuse) counts.reusedTables++;
    if (!reuse) {
      lowCarry = 0;
      markLowRepeats(true);
      writeTables(finalStats());
    }
    writeCodes();
    put(256);
    if (!endOfFile) {
      out.put(1, 1);
    } else {
      out.put(0, 1);
      out.put(keepTables ? 0 : 1, 1);
      tablesValid = keepTables;
      (keepTables ? counts.keptTables : counts.droppedTables)++;
    }
    firstBlockOfFile = false;
    block.clear();
    blockStats = Stats();
  }

  void writeTables(const Stats& s) {
    mainLen = limitedCodeLengths(s.main, 15);
    distLen = limitedCodeLengths(s.dist, 15);
    lowLen = limitedCodeLengths(s.low, 15);
    repLen = limitedCodeLengths(s.rep, 15);
    uint8_t lengths[kAllLengths];
    std::copy(mainLen.begin(), mainLen.end(), lengths);
    std::copy(distLen.begin(), distLen.end(), lengths + kMain);
    std::copy(lowLen.begin(), lowLen.end(), lengths + kMain + kDist);
    std::copy(repLen.begin(), repLen.end(), lengths + kMain + kDist + kLow);
    out.align();
    BitWriter plain, delta;
    writeTableForm(plain, preItemsOf(lengths, prevLengths, false), false);
    writeTableForm(delta, preItemsOf(lengths, prevLengths, true), true);
    const bool useDelta = delta.bitCount() < plain.bitCount();
    (useDelta ? counts.deltaTables : counts.plainTables)++;
    writeTableForm(out, preItemsOf(lengths, prevLengths, useDelta), useDelta);
    memcpy(prevLengths, lengths, sizeof lengths);
    mainCodes = canonicalCodes(mainLen);
    distCodes = canonicalCodes(distLen);
    lowCodes = canonicalCodes(lowLen);
    repCodes = canonicalCodes(repLen);
    tablesValid = true;
  }

  std::vector<uint32_t> mainCodes, distCodes, lowCodes, repCodes;

  void put(unsigned sym) { out.put(mainCodes[sym], mainLen[sym]); }

  void countCode(const Code& c) {
    if (c.sym < 256) counts.literals++;
    else if (c.sym == 257) counts.filters++;
    else if (c.sym == 258) counts.previousMatch++;
    else if (c.sym <= 262) counts.repeats[c.sym - 259]++;
    else if (c.sym <= 270) counts.shortMatches++;
    else counts.newMatches++;
    if (c.sym >= 271 && c.lowMode == kLowStartRepeat) counts.lowRepeats++;
  }

  void writeCodes() {
    for (const Code& c : block) {
      put(c.sym);
      countCode(c);
      if (c.sym == 257)
        for (uint8_t b : filterDefinitions[c.distExtra]) out.put(b, 8);
      if (c.sym >= 271) {
        if (kLenBits[c.slot]) out.put(c.lenExtra, kLenBits[c.slot]);
        out.put(distCodes[c.distSlot], distLen[c.distSlot]);
        const unsigned bits = kSlots.bits[c.distSlot];
        if (c.distSlot < 10) {
          if (bits) out.put(c.distExtra, bits);
        } else {
          if (bits > 4) out.put(c.distExtra, bits - 4);
          if (c.lowMode == kLowExplicit) {
            out.put(lowCodes[c.low], lowLen[c.low]);
            lowCarry = c.low;
          } else if (c.lowMode == kLowStartRepeat) {
            out.put(lowCodes[16], lowLen[16]);
          }
        }
      } else if (c.sym >= 263) {
        out.put(c.distExtra, kShortBits[c.sym - 263]);
      } else if (c.sym >= 259) {
        out.put(repCodes[c.slot], repLen[c.slot]);
        if (kLenBits[c.slot]) out.put(c.lenExtra, kLenBits[c.slot]);
      }
    }
  }
};

LzEncoder::LzEncoder(int level) : state_(new State(level)) {}
LzEncoder::~LzEncoder() = default;

const LzEncoder::Counts& LzEncoder::counts() const { return state_->counts; }

void LzEncoder::setProgress(Progress* progress) { state_->progress = progress; }

void LzEncoder::setParallel(unsigned threads, size_t segmentBytes) {
  state_->threads = std::max(1u, threads);
  // Only while the tree is still empty; later calls keep one worker for the searches ahead.
  if (state_->tree && state_->history.empty() && state_->threads > 1 &&
      state_->tree->slack() <= kWindow - kMaxDistance)
    state_->makeTree(2 * kWindow);
  state_->segmentBytes = segmentBytes ? std::min(segmentBytes, size_t(kMaxDistance)) : kParallelSegment;
}

Bytes LzEncoder::encode(const uint8_t* data, size_t size, bool solid) {
  beginFile(solid);
  return encodePart(data, size, true);
}

void LzEncoder::beginFile(bool solid) {
  State& s = *state_;
  if (!solid) s.resetAll();
  s.firstBlockOfFile = true;
  s.filterDefinitions.clear();
}

void LzEncoder::defineFilter(const Bytes& definition) { state_->define(definition); }

void LzEncoder::encodeDefined(const uint8_t* data, size_t size, const std::vector<std::pair<size_t, Bytes>>& definitions) {
  State& s = *state_;
  if (!s.optimal) {
    size_t done = 0;
    for (const auto& d : definitions) {
      encodeData(data + done, d.first - done);
      defineFilter(d.second);
      done = d.first;
    }
    encodeData(data + done, size - done);
    return;
  }
  // The best level parses the bytes as one stretch (in segments side by side when long)
  // and writes each definition as the coding reaches its position.
  s.marks = definitions;
  s.nextMark = 0;
  s.markOrigin = int64_t(s.history.size());
  encodeData(data, size);
  s.defineDue(uint32_t(s.history.size()));
  s.marks.clear();
}

Bytes LzEncoder::leavePart() {
  State& s = *state_;
  // The decoder reads no table block at the start of a solid file with tables in force:
  // an empty LZ block ends there with "256, 1" so that the next block can be of any kind.
  if (s.firstBlockOfFile && s.tablesValid) {
    s.put(256);
    s.out.put(1, 1);
  }
  s.firstBlockOfFile = false;
  s.tablesValid = false;
  return s.out.finish();
}

void LzEncoder::skipPart(const uint8_t* data, size_t size) {
  State& s = *state_;
  s.history.insert(s.history.end(), data, data + size);
  s.setData();
  for (size_t i = 0; i < size; i++) {
    s.decoderRoom();
    s.writePos = (s.writePos + 1) & kMask;
  }
}

Bytes LzEncoder::encodePart(const uint8_t* data, size_t size, bool endOfFile) {
  State& s = *state_;
  encodeData(data, size);
  s.takeChunk();
  if (!endOfFile) {
    // "256, 1": the decoder drops its tables and reads a table block next.
    s.closeBlock(false, false);
    s.tablesValid = false;
    return s.out.finish();
  }
  // Small files keep the tables for the next file of a solid set; after a large one the
  // next file is likely to want tables of its own.
  s.closeBlock(true, size < (size_t(1) << 20));
  s.flushedPos = s.writePos;
  return s.out.finish();
}

void LzEncoder::encodeData(const uint8_t* data, size_t size) {
  State& s = *state_;
  for (size_t done = 0; done < size || done == 0;) {
    // Keep the history to the window plus one segment: older bytes can never be matched.
    if (s.history.size() > kSegment + kWindow) {
      const uint32_t shift = uint32_t(s.history.size() - kWindow);
      s.history.erase(s.history.begin(), s.history.begin() + shift);
      if (s.chains) s.chains->rebase(shift);
      if (s.tree) s.tree->rebase(shift);
      if (s.optimal) s.optimal->forgetAll();
      s.markOrigin -= shift;
      for (int32_t& p : s.lastPair) p = p >= int32_t(shift) ? p - int32_t(shift) : -1;
      s.insertedUpTo = s.insertedUpTo > shift ? s.insertedUpTo - shift : 0;
    }
    const size_t piece = std::min(size - done, kSegment);
    const uint32_t start = uint32_t(s.history.size());
    s.history.insert(s.history.end(), data + done, data + done + piece);
    s.setData();
    s.parse(start, uint32_t(s.history.size()));
    done += piece;
    if (piece == 0) break;
  }
}

}  // namespace vokpack
