// Wildcard matching. wildMatch follows the classic recursive definition ('*' tries every
// following name position), with one addition: the positions a '*' has already tried and
// failed from are remembered, so masks like "*a*a*a*b" cost polynomial, not exponential,
// time on long names. A failed (mask position, name position) pair fails the same way
// every time, so remembering it never changes a result.
#include "fsys/Wildcard.h"

#include <string.h>

#include "base/ByteArray.h"
#include "fsys/Encoding.h"
#include "fsys/Path.h"
#include "platform/Platform.h"

namespace {

const char kReservedPrefix[] = "__vok_";
const int kReservedPrefixLength = 6;

class WildMatcher {
 public:
  WildMatcher(const char* mask, const char* name, bool caseSensitive)
      : mask_(mask), name_(name), caseSensitive_(caseSensitive), nameLength_(strlen(name)) {}

  bool match(const char* m, const char* n);
  uint64_t steps() const { return steps_; }

 private:
  bool matchStar(const char* star, const char* n);
  bool charsEqual(const char* m, const char* n) const;
  bool triedAndFailed(const char* rest, const char* n);
  void markFailed(const char* rest, const char* n);
  size_t memoIndex(const char* rest, const char* n) const;

  const char* mask_;
  const char* name_;
  bool caseSensitive_;
  size_t nameLength_;
  // One bit per (star of the mask, name position): that star's rest failed from there.
  // Allocated when a second star is reached; a single star never revisits a pair.
  ByteArray failed_;
  bool memoReady_ = false;
  uint64_t steps_ = 0;  // mask characters and star positions tried
};

bool WildMatcher::match(const char* m, const char* n) {
  for (;;) {
    steps_++;
    if (*m == 0) return *n == 0;
    if (*m == '?') {
      if (*n == 0) return false;
      m++;
      n = nextChar(n);
      continue;
    }
    if (*m == '*') return matchStar(m, n);
    if (*n != 0 && charsEqual(m, n)) {
      m = nextChar(m);
      n = nextChar(n);
      continue;
    }
    if (*m == '.' && *n == 0) {  // a mask's dot also matches a name without extension
      m++;
      continue;
    }
    return false;
  }
}

bool WildMatcher::matchStar(const char* star, const char* n) {
  const char* rest = star + 1;
  if (*rest == 0) return true;
  if (rest[0] == '.' && rest[1] == '*' && rest[2] == 0) return true;
  if (rest[0] == '.') {
    const char* dot = findChar(n, '.');
    if (rest[1] == 0) return dot == nullptr || dot[1] == 0;
    if (dot != nullptr) {
      const char* maskExt = rest + 1;
      if (!hasWildcards(maskExt, nullptr) && findChar(dot + 1, '.') == nullptr) {
        return namesEqual(maskExt, dot + 1, caseSensitive_);
      }
      n = dot;
    }
  }
  for (; *n != 0; n = nextChar(n)) {
    steps_++;
    if (triedAndFailed(rest, n)) continue;
    if (match(rest, n)) return true;
    markFailed(rest, n);
  }
  return false;
}

bool WildMatcher::charsEqual(const char* m, const char* n) const {
  const uint8_t a = static_cast<uint8_t>(*m);
  const uint8_t b = static_cast<uint8_t>(*n);
  const bool leadA = isLeadByteChar(a) && m[1] != 0;
  const bool leadB = isLeadByteChar(b) && n[1] != 0;
  if (leadA || leadB) return leadA && leadB && a == b && m[1] == n[1];
  if (caseSensitive_) return a == b;
  return plat::upperAnsiByte(a) == plat::upperAnsiByte(b);
}

size_t WildMatcher::memoIndex(const char* rest, const char* n) const {
  size_t starsBefore = 0;  // rest follows a star, so this is that star's ordinal plus one
  for (const char* p = mask_; p < rest; p++) starsBefore += (*p == '*');
  return (starsBefore - 1) * (nameLength_ + 1) + static_cast<size_t>(n - name_);
}

bool WildMatcher::triedAndFailed(const char* rest, const char* n) {
  if (!memoReady_) return false;
  const size_t bit = memoIndex(rest, n);
  return (failed_.data()[bit >> 3] >> (bit & 7)) & 1;
}

void WildMatcher::markFailed(const char* rest, const char* n) {
  if (!memoReady_) {
    size_t stars = 0;
    for (const char* p = mask_; *p != 0; p++) stars += (*p == '*');
    if (stars < 2) return;
    failed_.resize((stars * (nameLength_ + 1) + 7) / 8);
    memoReady_ = true;
  }
  const size_t bit = memoIndex(rest, n);
  failed_.data()[bit >> 3] |= static_cast<uint8_t>(1u << (bit & 7));
}

// Length of a text, but no further than limit.
size_t boundedLength(const char* s, size_t limit) {
  size_t n = 0;
  while (n < limit && s[n] != 0) n++;
  return n;
}

}  // namespace

bool wildMatch(const char* mask, const char* name, bool caseSensitive) {
  WildMatcher matcher(mask, name, caseSensitive);
  return matcher.match(mask, name);
}

bool wildMatchCounted(const char* mask, const char* name, bool caseSensitive, uint64_t* steps) {
  WildMatcher matcher(mask, name, caseSensitive);
  const bool matched = matcher.match(mask, name);
  *steps = matcher.steps();
  return matched;
}

bool namesEqual(const char* a, const char* b, bool caseSensitive) {
  return caseSensitive ? strcmp(a, b) == 0 : sameTextNoCase(a, b);
}

bool prefixEqual(const char* a, int n, const char* b, bool caseSensitive) {
  if (n <= 0) return true;
  const size_t lengthA = boundedLength(a, static_cast<size_t>(n));
  const size_t lengthB = boundedLength(b, static_cast<size_t>(n));
  if (lengthA != lengthB) return false;
  if (caseSensitive) return memcmp(a, b, lengthA) == 0;
  return samePrefixNoCase(a, b, static_cast<int>(lengthA));
}

bool matchMask(const char* mask, const char* name, uint32_t mode) {
  const bool caseSensitive = (mode & kMatchCaseSensitive) != 0;
  const size_t maskLength = strlen(mask);
  if (prefixEqual(mask, static_cast<int>(maskLength), name, caseSensitive) &&
      strlen(name) >= maskLength) {
    const char next = name[maskLength];
    if (next == 0 || isSeparator(next)) return true;  // a folder mask selects its contents
  }
  char maskPath[kNameSize];
  char namePath[kNameSize];
  copyPathPart(mask, maskPath, sizeof(maskPath));
  copyPathPart(name, namePath, sizeof(namePath));
  if (namesEqual(mask, namePath, caseSensitive)) return true;
  if (hasWildcards(maskPath, nullptr)) return wildMatch(mask, name, caseSensitive);
  if (hasWildcards(mask, nullptr)) {
    if (maskPath[0] != 0 && !prefixEqual(maskPath, static_cast<int>(strlen(maskPath)), name, caseSensitive)) {
      return false;
    }
  } else if (!namesEqual(maskPath, namePath, caseSensitive)) {
    return false;
  }
  const char* namePart = nameStart(name);
  if (prefixEqual(kReservedPrefix, kReservedPrefixLength, namePart, false)) return false;
  return wildMatch(nameStart(mask), namePart, caseSensitive);
}
