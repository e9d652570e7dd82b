// Finds the cheapest operation sequence by dynamic programming over the name, once per
// candidate high byte, counting each operation's bytes plus its two flag bits.
#include "UnicodeNameEncoder.h"

#include <algorithm>
#include <set>
#include <vector>

namespace vokpack {

namespace {

constexpr size_t kLongestRun = 0x7F + 2;

enum Op : uint8_t { kLowUnit = 0, kHighUnit = 1, kFullUnit = 2, kRun = 3 };

struct Step {
  Op op = kFullUnit;
  size_t length = 1;  // units produced
  bool corrected = false;
  uint8_t correction = 0;
};

struct Plan {
  std::vector<Step> steps;
  size_t cost = 0;  // in quarter bytes
};

class Planner {
 public:
  Planner(const Bytes& base, const std::u16string& name, uint8_t high)
      : base_(base), name_(name), high_(high) {}

  Plan run() const {
    const size_t n = name_.size();
    std::vector<size_t> cost(n + 1, 0);
    std::vector<Step> choice(n);
    for (size_t j = n; j-- > 0;) {
      Step best = singleUnit(j);
      size_t bestCost = costOf(best) + cost[j + 1];
      for (size_t len = 2; len <= copyRunAt(j); ++len) consider(Step{kRun, len, false, 0}, j, cost, best, bestCost);
      const size_t corrLen = correctedRunAt(j);
      for (size_t len = 2; len <= corrLen; ++len)
        consider(Step{kRun, len, true, correctionAt(j)}, j, cost, best, bestCost);
      cost[j] = bestCost;
      choice[j] = best;
    }
    Plan plan;
    plan.cost = cost[0];
    for (size_t j = 0; j < n; j += choice[j].length) plan.steps.push_back(choice[j]);
    return plan;
  }

 private:
  static size_t costOf(const Step& s) {
    const size_t bytes = s.op == kRun ? (s.corrected ? 3 : 2) : (s.op == kFullUnit ? 2 : 1);
    return bytes * 4 + 1;
  }

  static void consider(const Step& s, size_t j, const std::vector<size_t>& cost, Step& best, size_t& bestCost) {
    const size_t c = costOf(s) + cost[j + s.length];
    if (c < bestCost) {
      best = s;
      bestCost = c;
    }
  }

  Step singleUnit(size_t j) const {
    const char16_t u = name_[j];
    if (u < 0x100) return Step{kLowUnit, 1, false, 0};
    if ((u >> 8) == high_) return Step{kHighUnit, 1, false, 0};
    return Step{kFullUnit, 1, false, 0};
  }

  size_t limitAt(size_t j) const {
    return std::min({kLongestRun, name_.size() - j, base_.size() > j ? base_.size() - j : size_t(0)});
  }

  size_t copyRunAt(size_t j) const {
    size_t len = 0;
    for (const size_t limit = limitAt(j); len < limit && name_[j + len] == base_[j + len];) ++len;
    return len;
  }

  uint8_t correctionAt(size_t j) const {
    return j < base_.size() ? uint8_t((name_[j] & 0xFF) - base_[j]) : 0;
  }

  size_t correctedRunAt(size_t j) const {
    const uint8_t corr = correctionAt(j);
    size_t len = 0;
    for (const size_t limit = limitAt(j); len < limit; ++len) {
      const char16_t u = name_[j + len];
      if ((u >> 8) != high_ || uint8_t(base_[j + len] + corr) != (u & 0xFF)) break;
    }
    return len;
  }

  const Bytes& base_;
  const std::u16string& name_;
  uint8_t high_;
};

void emitStep(Bytes& out, const Step& s, const std::u16string& name, size_t j) {
  const char16_t u = name[j];
  switch (s.op) {
    case kLowUnit:
    case kHighUnit:
      out.push_back(uint8_t(u));
      break;
    case kFullUnit:
      out.push_back(uint8_t(u));
      out.push_back(uint8_t(u >> 8));
      break;
    case kRun:
      if (s.corrected) {
        out.push_back(uint8_t(0x80 | (s.length - 2)));
        out.push_back(s.correction);
      } else {
        out.push_back(uint8_t(s.length - 2));
      }
      break;
  }
}

}  // namespace

Bytes encodeUnicodePart(const Bytes& oemName, const std::u16string& name) {
  std::set<uint8_t> highs{0};
  for (char16_t u : name) highs.insert(uint8_t(u >> 8));
  Plan best;
  uint8_t bestHigh = 0;
  bool first = true;
  for (uint8_t high : highs) {
    Plan plan = Planner(oemName, name, high).run();
    if (first || plan.cost < best.cost) {
      best = std::move(plan);
      bestHigh = high;
      first = false;
    }
  }
  Bytes out{bestHigh};
  size_t flagsAt = 0;
  size_t j = 0;
  for (size_t k = 0; k < best.steps.size(); ++k) {
    if (k % 4 == 0) {
      flagsAt = out.size();
      out.push_back(0);
    }
    out[flagsAt] |= uint8_t(best.steps[k].op << (6 - 2 * (k % 4)));
    emitStep(out, best.steps[k], name, j);
    j += best.steps[k].length;
  }
  return out;
}

}  // namespace vokpack
