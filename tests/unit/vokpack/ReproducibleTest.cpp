// What makes the writer's output reproducible: salts from a seed, and stored times clamped
// to SOURCE_DATE_EPOCH.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <set>
#include <string>

#include "SaltSource.h"
#include "TimeStamps.h"
#include "crypt/Sha1.h"

using namespace vokpack;

namespace {

std::vector<Salt> draw(SaltSource& source, int count) {
  std::vector<Salt> out(count);
  for (Salt& salt : out) EXPECT_FALSE(source.next(salt));
  return out;
}

TEST(SaltSource, ASeedGivesTheSameDistinctSaltsEveryTime) {
  SaltSource first("release-1.0"), again("release-1.0"), other("release-1.1");
  const std::vector<Salt> salts = draw(first, 64);
  EXPECT_EQ(salts, draw(again, 64));
  EXPECT_EQ(std::set<Salt>(salts.begin(), salts.end()).size(), salts.size());
  EXPECT_NE(salts, draw(other, 64));

  // The first salt is the start of SHA-1("release-1.0" followed by eight zero bytes).
  std::string message = std::string("release-1.0") + std::string(8, '\0');
  Sha1Context context;
  Sha1Init(context);
  Sha1Update(context, reinterpret_cast<const uint8_t*>(message.data()), message.size());
  uint32_t digest[5];
  Sha1Final(context, digest, true);
  uint8_t bytes[20];
  Sha1DigestBytes(digest, bytes);
  EXPECT_TRUE(std::equal(salts[0].begin(), salts[0].end(), bytes));
}

TEST(SaltSource, WithoutASeedSaltsAreRandom) {
  SaltSource a(""), b("");
  EXPECT_NE(draw(a, 4), draw(b, 4));
}

// Null removes the variable. (Windows cannot hold an empty variable: "" removes it there.)
void setEpochVariable(const char* value) {
#ifdef _WIN32
  _putenv_s("SOURCE_DATE_EPOCH", value ? value : "");
#else
  if (value)
    setenv("SOURCE_DATE_EPOCH", value, 1);
  else
    unsetenv("SOURCE_DATE_EPOCH");
#endif
}

// Sets SOURCE_DATE_EPOCH for one test and puts the caller's value back.
class EpochVariable {
 public:
  explicit EpochVariable(const char* value) {
    if (const char* old = getenv("SOURCE_DATE_EPOCH")) saved_ = old, had_ = true;
    setEpochVariable(value);
  }
  ~EpochVariable() { setEpochVariable(had_ ? saved_.c_str() : nullptr); }

 private:
  std::string saved_;
  bool had_ = false;
};

bool sameTime(const TimeValue& a, const TimeValue& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour &&
         a.minute == b.minute && a.second == b.second && a.fraction == b.fraction;
}

TEST(StoredTime, LaterTimesAreClampedToSourceDateEpoch) {
  EpochVariable epoch("1500000000");
  EXPECT_TRUE(sameTime(storedTimeOf(1600000000, 5), localTimeOf(1500000000, 0)));
  EXPECT_TRUE(sameTime(storedTimeOf(1500000000, 100), localTimeOf(1500000000, 0)));
  EXPECT_TRUE(sameTime(storedTimeOf(1400000000, 500), localTimeOf(1400000000, 500)));
}

TEST(StoredTime, AnUnsetOrMalformedEpochClampsNothing) {
  for (const char* value : {static_cast<const char*>(nullptr), "12x", "-5", "99999999999999999999", " 1"}) {
    EpochVariable epoch(value);
    EXPECT_TRUE(sameTime(storedTimeOf(1600000000, 0), localTimeOf(1600000000, 0))) << (value ? value : "unset");
    int64_t seconds = 0;
    bool valid = true;
    EXPECT_EQ(sourceDateEpoch(&seconds, &valid), value != nullptr);
    if (value) {
      EXPECT_FALSE(valid) << value;
    }
  }
}

}  // namespace
