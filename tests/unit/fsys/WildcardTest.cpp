// Wildcard matching: the mask rules as the extraction driver uses them (mode 4, ignoring
// case), the reserved name prefix, and masks that would take exponential time if every
// '*' retried every position afresh.
#include <gtest/gtest.h>

#include <random>
#include <cstring>
#include <string>

#include "fsys/Wildcard.h"

namespace {

struct MatchCase {
  const char* mask;
  const char* name;
  bool matches;
};

TEST(MatchMask, MaskRulesOfTheExtractionDriver) {
  const MatchCase cases[] = {
      {"*", "readme.txt", true},
      {"*", "dir\\readme.txt", true},
      {"*", "dir/sub/readme", true},
      {"*", "readme", true},
      {"*", "__VOK_temp.dat", false},
      {"*", "dir\\__vok_x", false},
      {"*", "dir\\__vokx", true},
      {"*.*", "readme", true},
      {"*.txt", "a.txt", true},
      {"*.txt", "A.TXT", true},
      {"*.txt", "a.txt.bak", false},
      {"*.txt", "a.b.txt", true},
      {"*.", "readme", true},
      {"*.", "readme.", true},
      {"*.", "readme.txt", false},
      {"file.*", "file", true},
      {"file.*", "file.c", true},
      {"file.*", "files.c", false},
      {"a**", "a", false},
      {"a**", "ab", true},
      {"docs", "docs\\x.txt", true},
      {"docs", "docs/x.txt", true},
      {"docs", "docs", true},
      {"docs", "docsx", false},
      {"DOCS", "docs\\x", true},
      {"d?r\\*.txt", "dir\\a.txt", true},
      {"d?r\\*.txt", "dr\\a.txt", false},
      {"dir\\*.txt", "dir\\a.txt", true},
      {"dir\\*.txt", "other\\a.txt", false},
      {"dir\\a.txt", "dir\\a.txt", true},
      {"dir\\a.txt", "sub\\a.txt", false},
      {"?", "ab", false},
      {"??", "ab", true},
      {"a?c", "abc", true},
      {"a?c", "ac", false},
      {"*b*", "abc", true},
      {"*x*", "abc", false},
      {"readme.", "readme", true},  // a mask's dot also matches a name without extension
      {"a.c", "a", false},
      {"", "", true},
  };
  for (const MatchCase& c : cases) {
    EXPECT_EQ(matchMask(c.mask, c.name, kMatchNames), c.matches) << c.mask << " vs " << c.name;
  }
}

TEST(MatchMask, CaseSensitiveModeComparesBytes) {
  EXPECT_FALSE(matchMask("*.TXT", "a.txt", kMatchNames | kMatchCaseSensitive));
  EXPECT_FALSE(matchMask("A?C", "abc", kMatchNames | kMatchCaseSensitive));
  EXPECT_TRUE(matchMask("a?c", "abc", kMatchNames | kMatchCaseSensitive));
  EXPECT_FALSE(matchMask("*", "__VOK_x", kMatchNames | kMatchCaseSensitive))
      << "the reserved prefix ignores case in every mode";
}

TEST(PrefixEqual, ShortTextsMustAgreeInLength) {
  EXPECT_FALSE(prefixEqual("abc", 3, "ab", true));
  EXPECT_FALSE(prefixEqual("abc", 3, "ab", false));
  EXPECT_TRUE(prefixEqual("ab", 5, "ab", true));
  EXPECT_TRUE(prefixEqual("abX", 2, "ABy", false));
  EXPECT_FALSE(prefixEqual("abX", 2, "ABy", true));
}

// The definition of wildMatch, retried from scratch at every position: a reference for
// small inputs only.
bool referenceMatch(const char* m, const char* n) {
  for (;;) {
    if (*m == 0) return *n == 0;
    if (*m == '?') {
      if (*n == 0) return false;
      m++, n++;
      continue;
    }
    if (*m == '*') {
      const char* rest = m + 1;
      if (*rest == 0) return true;
      if (rest[0] == '.' && rest[1] == '*' && rest[2] == 0) return true;
      if (rest[0] == '.') {
        const char* dot = strchr(n, '.');
        if (rest[1] == 0) return dot == nullptr || dot[1] == 0;
        if (dot != nullptr) {
          if (strpbrk(rest + 1, "*?") == nullptr && strchr(dot + 1, '.') == nullptr) {
            return strcmp(rest + 1, dot + 1) == 0;
          }
          n = dot;
        }
      }
      for (; *n != 0; n++) {
        if (referenceMatch(rest, n)) return true;
      }
      return false;
    }
    if (*m == *n) {
      m++, n++;
      continue;
    }
    if (*m == '.' && *n == 0) {
      m++;
      continue;
    }
    return false;
  }
}

TEST(WildMatch, EqualsTheRecursiveDefinitionOnRandomInputs) {
  std::mt19937 random(2024);
  const char maskAlphabet[] = "ab.*?";
  const char nameAlphabet[] = "ab.";
  for (int round = 0; round < 20000; round++) {
    std::string mask, name;
    for (int i = random() % 8; i > 0; i--) mask += maskAlphabet[random() % 5];
    for (int i = random() % 10; i > 0; i--) name += nameAlphabet[random() % 3];
    ASSERT_EQ(wildMatch(mask.c_str(), name.c_str(), true), referenceMatch(mask.c_str(), name.c_str()))
        << "mask '" << mask << "' name '" << name << "'";
  }
}

TEST(WildMatch, ManyStarsCostPolynomialWork) {
  // Retrying every position afresh costs about C(n + stars, stars) steps: some 10^7 for
  // the first case, more than the age of the universe allows for the others. Remembering
  // failed positions tries each (star, position) pair once, and each try walks at most the
  // mask and the name: stars x positions x (positions + mask length).
  struct Case {
    const char* mask;
    size_t length;
    const char* tail;
    bool caseSensitive, want;
  } cases[] = {
      {"*a*a*a*a*a*b", 60, "", false, false},
      {"*a*a*a*a*a*a*a*a*a*a*a*a*b", 1000, "", false, false},
      {"*a*a*a*a*a*a*a*a*a*a*a*a*b", 1000, "b", false, true},
      {"*?*?*?*?*?*?*?*?*?*?*?*?*c", 1000, "", true, false},
  };
  for (const Case& c : cases) {
    const std::string name = std::string(c.length, 'a') + c.tail;
    uint64_t steps = 0;
    EXPECT_EQ(wildMatchCounted(c.mask, name.c_str(), c.caseSensitive, &steps), c.want) << c.mask;
    const uint64_t maskLength = strlen(c.mask);
    const uint64_t stars = (maskLength + 1) / 2;
    const uint64_t positions = name.size() + 1;
    EXPECT_LE(steps, stars * positions * (positions + maskLength)) << c.mask << " on " << name.size();
  }
}

}  // namespace
