// The parser walks the stretch forward: every position reached gets the cheapest price of
// any way there, and from each position in turn it offers the literal and every match the
// window holds there to the positions they reach. The match state a way leads to is worked
// out when its end is visited, from the state of the position it came from.
#include "OptimalParser.h"

#include <algorithm>
#include <cmath>

namespace vokpack {

namespace {

constexpr uint32_t kStretch = 4096;
constexpr uint32_t kMaxNewLength = 260;
constexpr uint32_t kRarePrice = 18 * 16;

void fillPrices(uint32_t* price, const uint32_t* counts, unsigned n) {
  double total = 0;
  for (unsigned i = 0; i < n; i++) total += counts[i] + 0.5;
  for (unsigned i = 0; i < n; i++) {
    const double bits = std::log2(total / (counts[i] + 0.5));
    price[i] = std::min(kRarePrice, uint32_t(bits * 16 + 0.5));
  }
}

// A symbol without a code would need one in the next table: priced as rare.
void fillFromLengths(uint32_t* price, const uint8_t* lengths, unsigned n) {
  for (unsigned i = 0; i < n; i++) price[i] = lengths[i] ? 16u * lengths[i] : kRarePrice;
}

uint32_t commonLength(const uint8_t* data, uint32_t pos, uint32_t distance, uint32_t limit) {
  const uint8_t* a = data + pos;
  const uint8_t* b = a - distance;
  uint32_t n = 0;
  while (n < limit && a[n] == b[n]) n++;
  return n;
}

}  // namespace

LzPrices::LzPrices() {
  const uint32_t none[kMainSymbols] = {};
  update(none, none, none, none);
}

void LzPrices::update(const uint32_t* mainCounts, const uint32_t* distCounts, const uint32_t* lowCounts,
                      const uint32_t* repCounts) {
  fillPrices(main, mainCounts, kMainSymbols);
  fillPrices(dist, distCounts, kDistSymbols);
  fillPrices(low, lowCounts, kLowSymbols);
  fillPrices(rep, repCounts, kRepSymbols);
  priceLengths();
}

void LzPrices::useLengths(const uint8_t* mainLengths, const uint8_t* distLengths, const uint8_t* lowLengths,
                          const uint8_t* repLengths) {
  fillFromLengths(main, mainLengths, kMainSymbols);
  fillFromLengths(dist, distLengths, kDistSymbols);
  fillFromLengths(low, lowLengths, kLowSymbols);
  fillFromLengths(rep, repLengths, kRepSymbols);
  priceLengths();
}

void LzPrices::priceLengths() {
  for (unsigned v = 0; v < 256; v++) {
    const unsigned slot = lengthSlot(v);
    newLength[v] = main[271 + slot] + 16u * kLenBits[slot];
    repeatLength[v] = rep[slot] + 16u * kLenBits[slot];
  }
}

uint32_t LzPrices::distance(uint32_t distance) const {
  const uint32_t v = distance - 1;
  const unsigned ds = kSlots.slotOf(v);
  const unsigned bits = kSlots.bits[ds];
  if (ds < 10) return dist[ds] + 16u * bits;
  return dist[ds] + 16u * (bits - 4) + low[(v - kSlots.base[ds]) & 15];
}

uint32_t LzPrices::match(const LzMatchState& s, uint32_t length, uint32_t distance) const {
  unsigned index = 0;
  switch (matchCodeOf(s, length, distance, index)) {
    case MatchCode::kPrevious:
      return main[258];
    case MatchCode::kRepeat:
      return main[259 + index] + repeatLength[length - 2];
    case MatchCode::kShort: {
      const unsigned slot = shortSlot(distance);
      return main[263 + slot] + 16u * kShortBits[slot];
    }
    case MatchCode::kNew:
      return newLength[length - bonusOf(distance) - 3] + this->distance(distance);
    case MatchCode::kNone:
      break;
  }
  return kNoPrice;
}

OptimalParser::OptimalParser(TreeMatchFinder& finder, std::vector<int32_t>& lastPair)
    : finder_(finder), lastPair_(lastPair), nodes_(kStretch + kMaxNewLength + 2), matches_(finder.niceLength() + 1) {}

// Searches the window at pos (inserting pos on its first visit) and notes a two-byte
// match at a short distance.
unsigned OptimalParser::matchesAt(const uint8_t* data, uint32_t pos, uint32_t end, uint32_t& insertedUpTo) {
  shortDistance_ = 0;
  const bool pair = pos + 2 <= end;
  const unsigned key = pair ? unsigned(data[pos]) << 8 | data[pos + 1] : 0;
  if (pair) {
    const int32_t before = lastPair_[key];
    if (before >= 0 && uint32_t(before) < pos && pos - uint32_t(before) <= 256) shortDistance_ = pos - uint32_t(before);
  }
  if (pos < insertedUpTo) return keptAt(pos);
  if (pair) lastPair_[key] = int32_t(pos);
  insertedUpTo = pos + 1;
  const unsigned count = matchAhead_ ? matchAhead_->find(pos, matches_.data()) : finder_.find(pos, matches_.data());
  keep(pos, count);
  return count;
}

void OptimalParser::keep(uint32_t pos, unsigned count) {
  kept_.pos.push_back(pos);
  kept_.first.push_back(uint32_t(kept_.matches.size()));
  kept_.shortDistance.push_back(uint16_t(shortDistance_));
  for (unsigned j = 0; j < count; j++) kept_.matches.push_back(matches_[j].length << 22 | matches_[j].distance);
}

// A position searched before: its matches as then, and its short match (the pair table
// may have moved on since).
unsigned OptimalParser::keptAt(uint32_t pos) {
  // Parses go forward: the search starts where the last one ended.
  size_t k = kept_.cursor;
  if (k > kept_.pos.size() || (k > 0 && kept_.pos[k - 1] >= pos))
    k = size_t(std::lower_bound(kept_.pos.begin(), kept_.pos.end(), pos) - kept_.pos.begin());
  while (k < kept_.pos.size() && kept_.pos[k] < pos) k++;
  kept_.cursor = k;
  if (k == kept_.pos.size() || kept_.pos[k] != pos) return 0;
  shortDistance_ = kept_.shortDistance[k];
  const uint32_t from = kept_.first[k];
  const uint32_t to = k + 1 < kept_.first.size() ? kept_.first[k + 1] : uint32_t(kept_.matches.size());
  for (uint32_t j = from; j < to; j++) matches_[j - from] = {kept_.matches[j] >> 22, kept_.matches[j] & 0x3FFFFF};
  return to - from;
}

void OptimalParser::forgetBefore(uint32_t pos) {
  const size_t k = size_t(std::lower_bound(kept_.pos.begin(), kept_.pos.end(), pos) - kept_.pos.begin());
  if (k == 0) return;
  const uint32_t drop = k < kept_.first.size() ? kept_.first[k] : uint32_t(kept_.matches.size());
  kept_.pos.erase(kept_.pos.begin(), kept_.pos.begin() + long(k));
  kept_.first.erase(kept_.first.begin(), kept_.first.begin() + long(k));
  kept_.shortDistance.erase(kept_.shortDistance.begin(), kept_.shortDistance.begin() + long(k));
  kept_.matches.erase(kept_.matches.begin(), kept_.matches.begin() + long(drop));
  for (uint32_t& f : kept_.first) f -= drop;
  kept_.cursor = 0;
}

void OptimalParser::forgetAll() {
  kept_.pos.clear();
  kept_.first.clear();
  kept_.shortDistance.clear();
  kept_.matches.clear();
  kept_.cursor = 0;
}

void OptimalParser::relax(uint32_t at, uint32_t price, uint32_t from, ParsedItem item) {
  while (reached_ < at) nodes_[++reached_].price = kNoPrice;
  Node& n = nodes_[at];
  if (price >= n.price) return;
  n.price = price;
  n.from = from;
  n.item = item;
}

void OptimalParser::backtrack(uint32_t cur, std::vector<ParsedItem>& items) const {
  const size_t first = items.size();
  for (uint32_t at = cur; at > 0; at = nodes_[at].from) items.push_back(nodes_[at].item);
  std::reverse(items.begin() + long(first), items.end());
}

// A match of the nice length or longer: coded at once, and the positions it covers only
// go into the finder.
uint32_t OptimalParser::takeLong(const uint8_t* data, uint32_t pos, uint32_t end, ParsedItem item,
                                 uint32_t& insertedUpTo, std::vector<ParsedItem>& items) {
  items.push_back(item);
  const uint32_t stop = pos + item.length;
  for (uint32_t p = std::max(pos + 1, insertedUpTo); p < stop; p++) {
    if (p + 2 <= end) lastPair_[unsigned(data[p]) << 8 | data[p + 1]] = int32_t(p);
    if (!matchAhead_) finder_.skip(p);
  }
  insertedUpTo = std::max(insertedUpTo, stop);
  return stop;
}

uint32_t OptimalParser::parse(const uint8_t* data, uint32_t pos, uint32_t end, const LzMatchState& s,
                              const LzPrices& prices, uint32_t& insertedUpTo, std::vector<ParsedItem>& items) {
  const uint32_t limit = std::min(end - pos, kStretch);
  const uint32_t nice = finder_.niceLength();
  nodes_[0].price = 0;
  nodes_[0].state = s;
  reached_ = 0;
  uint32_t cur = 0;
  for (;; cur++) {
    if (cur > 0 && (cur == reached_ || cur >= limit)) break;
    Node& node = nodes_[cur];
    if (cur > 0) {
      node.state = nodes_[node.from].state;
      unsigned index = 0;
      if (node.item.length) {
        const MatchCode code = matchCodeOf(node.state, node.item.length, node.item.distance, index);
        advanceState(node.state, code, index, node.item.length, node.item.distance);
      }
    }
    const LzMatchState st = node.state;
    const uint32_t price = node.price;
    const uint32_t at = pos + cur;
    const uint32_t avail = end - at;
    const unsigned count = matchesAt(data, at, end, insertedUpTo);

    uint32_t repLen[4] = {}, bestRep = 0;
    for (unsigned i = 0; i < 4; i++) {
      const uint32_t d = st.recent[i];
      if (d == 0 || d > at) continue;
      repLen[i] = commonLength(data, at, d, std::min(avail, kMaxRepeatLength));
      if (repLen[i] > repLen[bestRep]) bestRep = i;
    }
    const Match longest = count ? matches_[count - 1] : Match{};
    if (repLen[bestRep] >= nice || longest.length >= nice) {
      ParsedItem item{repLen[bestRep], st.recent[bestRep]};
      if (longest.length > repLen[bestRep]) {
        const uint32_t most = std::min(avail, kMaxNewLength - 2 + bonusOf(longest.distance));
        item = {commonLength(data, at, longest.distance, most), longest.distance};
      }
      backtrack(cur, items);
      return takeLong(data, at, end, item, insertedUpTo, items);
    }

    relax(cur + 1, price + prices.main[data[at]], cur, {0, 0});
    if (st.prevLen >= 2 && st.prevDist <= at && st.prevLen <= avail &&
        commonLength(data, at, st.prevDist, st.prevLen) == st.prevLen)
      relax(cur + st.prevLen, price + prices.main[258], cur, {st.prevLen, st.prevDist});
    // A recent distance that is also the previous match's, or in two slots, is priced
    // here above what it costs (the cheaper code is taken when it is written).
    for (unsigned i = 0; i < 4; i++) {
      const uint32_t base = price + prices.main[259 + i];
      for (uint32_t len = 2; len <= repLen[i]; len++)
        relax(cur + len, base + prices.repeatLength[len - 2], cur, {len, st.recent[i]});
    }
    uint32_t len = 3;
    for (unsigned j = 0; j < count; j++) {
      const uint32_t d = matches_[j].distance;
      const uint32_t top = std::min(matches_[j].length, avail);
      // A recent distance is coded as a repeat: offered above.
      if (d == st.recent[0] || d == st.recent[1] || d == st.recent[2] || d == st.recent[3]) {
        len = std::max(len, top + 1);
        continue;
      }
      const uint32_t bonus = bonusOf(d);
      const uint32_t base = price + prices.distance(d);
      for (len = std::max(len, 3 + bonus); len <= top; len++)
        relax(cur + len, base + prices.newLength[len - bonus - 3], cur, {len, d});
    }
    if (shortDistance_) {
      const uint32_t p = prices.match(st, 2, shortDistance_);
      if (p != kNoPrice) relax(cur + 2, price + p, cur, {2, shortDistance_});
    }
  }
  backtrack(cur, items);
  return pos + cur;
}

}  // namespace vokpack
