// The binary-tree match finder: every match it reports is in the data, and with a cut too
// large to stop it, its longest match is the longest the window holds (from four bytes on:
// three-byte matches come from the nearest position of their hash only), also after the
// buffer dropped bytes from its front.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "MatchAhead.h"
#include "TreeMatchFinder.h"

using namespace vokpack;

namespace {

constexpr uint32_t kNice = 48;

// Phrases from a small vocabulary with random bytes between them: many matches of every
// length, few of them longer than a phrase or two.
std::vector<uint8_t> phrases(size_t size, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<std::vector<uint8_t>> vocabulary(40);
  for (auto& word : vocabulary) {
    word.resize(3 + rng() % 30);
    for (uint8_t& b : word) b = uint8_t('a' + rng() % 6);
  }
  std::vector<uint8_t> data;
  while (data.size() < size) {
    const auto& word = vocabulary[rng() % vocabulary.size()];
    data.insert(data.end(), word.begin(), word.end());
    if (rng() % 4 == 0) data.push_back(uint8_t(rng()));
  }
  data.resize(size);
  return data;
}

uint32_t common(const uint8_t* a, const uint8_t* b, uint32_t limit) {
  uint32_t n = 0;
  while (n < limit && a[n] == b[n]) n++;
  return n;
}

// Checks the matches reported at pos (pos counted in the buffer at base); returns the
// longest of them.
uint32_t checkMatches(const uint8_t* base, size_t size, uint32_t pos, uint32_t maxDistance, const Match* m,
                      unsigned count) {
  const uint32_t limit = uint32_t(std::min<size_t>(kNice, size - pos));
  uint32_t longest = 0;
  for (unsigned i = 0; i < count; i++) {
    EXPECT_GT(m[i].length, longest) << "at " << pos;
    EXPECT_GE(m[i].length, 3u);
    EXPECT_TRUE(m[i].distance >= 1 && m[i].distance <= maxDistance && m[i].distance <= pos) << "at " << pos;
    if (m[i].distance == 0 || m[i].distance > pos) return 0;
    EXPECT_EQ(common(base + pos, base + pos - m[i].distance, limit), m[i].length) << "at " << pos;
    longest = m[i].length;
  }
  return longest;
}

uint32_t bruteLongest(const uint8_t* base, size_t size, uint32_t pos, uint32_t maxDistance) {
  const uint32_t limit = uint32_t(std::min<size_t>(kNice, size - pos));
  uint32_t best = 0;
  for (uint32_t d = 1; d <= std::min(pos, maxDistance); d++) best = std::max(best, common(base + pos, base + pos - d, limit));
  return best;
}

TEST(TreeMatchFinder, FindsTheLongestMatchAndOnlyTrueOnes) {
  struct Case {
    uint32_t window, maxDistance;
    size_t size;
  };
  // A window the data fits in, and one it overruns (old positions must drop out).
  for (const Case& c : {Case{1u << 16, (1u << 16) - 256, 6000}, Case{1u << 10, 1000, 6000}}) {
    const std::vector<uint8_t> data = phrases(c.size, 7);
    TreeMatchFinder finder(12, c.window, c.maxDistance, 1u << 20, kNice);
    finder.setData(data.data(), data.size());
    std::vector<Match> matches(kNice + 1);
    for (uint32_t pos = 0; pos < data.size(); pos++) {
      const unsigned count = finder.find(pos, matches.data());
      const uint32_t longest = checkMatches(data.data(), data.size(), pos, c.maxDistance, matches.data(), count);
      const uint32_t expected = bruteLongest(data.data(), data.size(), pos, c.maxDistance);
      if (expected >= 4) {
        EXPECT_EQ(longest, expected) << "at " << pos << " window " << c.window;
      }
    }
  }
}

TEST(TreeMatchFinder, PositionsMoveDownWhenTheBufferDropsItsFront) {
  const std::vector<uint8_t> data = phrases(12000, 11);
  const uint32_t window = 4096, maxDistance = 4000;
  TreeMatchFinder finder(12, window, maxDistance, 1u << 20, kNice);
  finder.setData(data.data(), data.size());
  std::vector<Match> matches(kNice + 1);
  uint32_t pos = 0;
  for (; pos < 7000; pos++) finder.skip(pos);
  // Not a multiple of the window: tree slots must turn with the positions.
  const uint32_t shift = 2777;
  finder.rebase(shift);
  const uint8_t* base = data.data() + shift;
  const size_t size = data.size() - shift;
  finder.setData(base, size);
  for (uint32_t p = pos - shift; p < size; p++) {
    const unsigned count = finder.find(p, matches.data());
    const uint32_t longest = checkMatches(base, size, p, maxDistance, matches.data(), count);
    const uint32_t expected = bruteLongest(base, size, p, std::min(maxDistance, p));
    if (expected >= 4) {
      EXPECT_EQ(longest, expected) << "at " << p;
    }
  }
}

}  // namespace

namespace {

TEST(TreeMatchFinder, ResetForgetsTheBufferBefore) {
  // The same positions hold other bytes now: a tree that kept old nodes would report
  // lengths the bytes do not have, or miss the longest match.
  const std::vector<uint8_t> first = phrases(5000, 3);
  std::vector<uint8_t> second = phrases(3000, 5);
  TreeMatchFinder finder(12, 1u << 16, (1u << 16) - 256, 1u << 20, kNice);
  finder.setData(first.data(), first.size());
  for (uint32_t pos = 0; pos < first.size(); pos++) finder.skip(pos);
  finder.reset();
  finder.setData(second.data(), second.size());
  std::vector<Match> matches(kNice + 1);
  for (uint32_t pos = 0; pos < second.size(); pos++) {
    const unsigned count = finder.find(pos, matches.data());
    const uint32_t longest = checkMatches(second.data(), second.size(), pos, 1u << 15, matches.data(), count);
    const uint32_t expected = bruteLongest(second.data(), second.size(), pos, 1u << 15);
    if (expected >= 4) {
      EXPECT_EQ(longest, expected) << "at " << pos;
    }
  }
}

}  // namespace

namespace {

// Workers searching ahead must report at every position the parser asks about what the
// finder's own search would, although they search where the parser only inserts (inside
// long matches, here every third run of 100 positions); and whether the parser takes the
// stretch to its end or drops it early, the finder must be left as the parser alone would
// have left it: the searches after it find the same. One to three workers share the trees
// out; the stretch spans more chunks than they may run ahead, and a small window makes
// the tree's slots wrap.
TEST(MatchAhead, ReportsAndLeavesWhatTheFindersOwnSearchesWould) {
  const std::vector<uint8_t> data = phrases(400000, 13);
  const uint32_t from = 20000, end = 330000;
  auto searched = [](uint32_t pos) { return (pos / 100) % 3 != 0; };
  struct Case {
    unsigned workers;
    uint32_t slots, stop;
  };
  // Workers beyond the first need tree slots that outlast the reach (four windows of
  // slots: the same reach, the same matches); with too few, one worker does all.
  for (const Case& c : {Case{1, 1u << 16, end}, Case{1, 1u << 16, 150000}, Case{2, 1u << 18, end},
                        Case{2, 1u << 18, 150000}, Case{3, 1u << 18, end}, Case{2, 1u << 16, end}}) {
    const unsigned workers = c.workers;
    const uint32_t slots = c.slots, stop = c.stop;
    TreeMatchFinder alone(14, 1u << 16, (1u << 16) - 256, 24, kNice), helped(14, slots, (1u << 16) - 256, 24, kNice);
    alone.setData(data.data(), data.size());
    helped.setData(data.data(), data.size());
    std::vector<Match> a(kNice + 1), b(kNice + 1);
    for (uint32_t pos = 0; pos < from; pos++) {
      alone.skip(pos);
      helped.skip(pos);
    }
    auto expectSame = [&](uint32_t pos, unsigned na, unsigned nb) {
      ASSERT_EQ(na, nb) << "at " << pos << ", stop " << stop << ", " << workers << " workers";
      for (unsigned j = 0; j < na; j++) {
        ASSERT_EQ(a[j].length, b[j].length) << "at " << pos;
        ASSERT_EQ(a[j].distance, b[j].distance) << "at " << pos;
      }
    };
    {
      MatchAhead ahead(helped, from, end, workers);
      for (uint32_t pos = from; pos < stop; pos++) {
        if (!searched(pos)) {
          alone.skip(pos);
          ahead.skip(pos);
          continue;
        }
        const unsigned na = alone.find(pos, a.data());
        expectSame(pos, na, ahead.find(pos, b.data()));
      }
    }
    for (uint32_t pos = stop; pos < end; pos++) alone.skip(pos);
    for (uint32_t pos = end; pos < data.size(); pos++) {
      const unsigned na = alone.find(pos, a.data());
      expectSame(pos, na, helped.find(pos, b.data()));
    }
  }
}

}  // namespace
