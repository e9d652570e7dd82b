// Key derivation: the version switch (keepInput) and where it matters, agreement of the
// two SHA-1 paths, the batched rounds against the round loop written out here, and the
// four-slot cache.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "crypt/ArchiveCipher.h"
#include "crypt/KeyDerivation.h"
#include "crypt/Sha1.h"

namespace {

typedef std::vector<uint8_t> Bytes;

const uint8_t kSalt[8] = {0x5A, 0x17, 0x00, 0xFF, 0x80, 0x01, 0x7E, 0x33};

DerivedKey derive(const std::string& password, const uint8_t* salt, bool keepInput) {
  std::u16string units(password.begin(), password.end());  // ASCII only here
  DerivedKey out;
  DeriveKey(reinterpret_cast<const wchar16*>(units.data()), units.size(), salt, keepInput, out);
  return out;
}

bool sameKey(const DerivedKey& a, const DerivedKey& b) { return memcmp(&a, &b, sizeof a) == 0; }

// The hashed password bytes P are rewritten only when a call spans a whole block beyond
// what the context's buffer takes. 60 characters and a salt make P 128 bytes: that
// happens in every round, so later rounds hash different bytes.
TEST(KeyDerivation, KeepInputChangesTheKeyOnlyForLongPasswords) {
  const std::string longPassword(60, 'p');
  EXPECT_FALSE(sameKey(derive(longPassword, kSalt, true), derive(longPassword, kSalt, false)));
  // Short passwords never give SHA-1 a whole block of P to transform in place.
  for (const std::string& p : {std::string("a"), std::string("secret"), std::string(24, 'x')})
    EXPECT_TRUE(sameKey(derive(p, kSalt, true), derive(p, kSalt, false))) << p;
  EXPECT_TRUE(sameKey(derive("secret", nullptr, true), derive("secret", nullptr, false)));
  EXPECT_FALSE(sameKey(derive("secret", kSalt, true), derive("secret", nullptr, true)));
}

TEST(KeyDerivation, BothSha1PathsDeriveTheSameKeys) {
  Sha1AllowAcceleration(true);
  if (!Sha1Accelerated()) GTEST_SKIP() << "no SHA instructions here";
  const std::string longPassword(60, 'q');
  const DerivedKey fastKept = derive(longPassword, kSalt, true), fastRewritten = derive(longPassword, kSalt, false);
  Sha1AllowAcceleration(false);
  const DerivedKey slowKept = derive(longPassword, kSalt, true), slowRewritten = derive(longPassword, kSalt, false);
  Sha1AllowAcceleration(true);
  EXPECT_TRUE(sameKey(fastKept, slowKept));
  EXPECT_TRUE(sameKey(fastRewritten, slowRewritten));
}

// The derivation round by round: P and the counter through two updates per round, an IV
// byte from a finished copy every 16,384 rounds. With keepInput off the updates rewrite
// P where it lies, as DeriveKey's must.
DerivedKey deriveRoundByRound(const std::u16string& units, const uint8_t* salt, bool keepInput) {
  Bytes P;
  for (char16_t unit : units) {
    P.push_back(uint8_t(unit));
    P.push_back(uint8_t(unit >> 8));
  }
  if (salt != nullptr) P.insert(P.end(), salt, salt + 8);
  DerivedKey out;
  Sha1Context h;
  Sha1Init(h);
  uint32_t digest[5];
  for (uint32_t i = 0; i < kDerivationRounds; i++) {
    Sha1Update(h, P.data(), P.size(), keepInput);
    uint8_t counter[3] = {uint8_t(i), uint8_t(i >> 8), uint8_t(i >> 16)};
    Sha1Update(h, counter, 3, keepInput);
    if (i % (kDerivationRounds / 16) == 0) {
      Sha1Context copy = h;
      Sha1Final(copy, digest, keepInput);
      out.iv[i / (kDerivationRounds / 16)] = uint8_t(digest[4]);
    }
  }
  Sha1Final(h, digest, keepInput);
  for (int k = 0; k < 4; k++)
    for (int m = 0; m < 4; m++) out.key[4 * k + m] = uint8_t(digest[k] >> (8 * m));
  return out;
}

// Lengths of P around the limits that matter: empty, a round shorter and longer than a
// block, 64 bytes (the longest P that keepInput off leaves alone) and 66 (the shortest
// it rewrites), the most units. Units above 0xFF make the high bytes count.
TEST(KeyDerivation, BatchedRoundsEqualTheRoundLoop) {
  const size_t unitCounts[] = {0, 1, 3, 10, 28, 29, 32, 33, 60, 127};
  const uint8_t* salts[] = {kSalt, nullptr};
  uint32_t seed = 7;
  for (size_t count : unitCounts) {
    std::u16string units;
    for (size_t i = 0; i < count; i++) {
      seed = seed * 1103515245u + 12345u;
      units.push_back(char16_t(i % 3 == 0 ? seed >> 16 : 0x20 + (seed >> 16) % 0x5F));
    }
    for (const uint8_t* salt : salts) {
      for (bool keepInput : {true, false}) {
        DerivedKey fast;
        DeriveKey(reinterpret_cast<const wchar16*>(units.data()), units.size(), salt, keepInput, fast);
        EXPECT_TRUE(sameKey(fast, deriveRoundByRound(units, salt, keepInput)))
            << count << " units, salt " << (salt != nullptr) << ", keepInput "
            << keepInput;
      }
    }
  }
}

// The same on the portable compression, for the lengths either side of the limit.
TEST(KeyDerivation, BatchedRoundsEqualTheRoundLoopOnThePortableSha1) {
  Sha1AllowAcceleration(false);
  for (size_t count : {5, 28, 29}) {
    const std::u16string units(count, u'\u00e9');
    for (bool keepInput : {true, false}) {
      DerivedKey fast;
      DeriveKey(reinterpret_cast<const wchar16*>(units.data()), units.size(), kSalt, keepInput, fast);
      EXPECT_TRUE(sameKey(fast, deriveRoundByRound(units, kSalt, keepInput))) << count << " " << keepInput;
    }
  }
  Sha1AllowAcceleration(true);
}

TEST(KeyDerivation, NarrowPasswordsAreTakenAsUtf16WithAtMost127Units) {
  WipeKeyCache();
  DerivedKey narrow;
  DerivePasswordKey("secret", kSalt, true, narrow);
  EXPECT_TRUE(sameKey(narrow, derive("secret", kSalt, true)));
  // 127 characters fit; anything longer is cut to them.
  const std::string full(127, 'z'), longer(140, 'z');
  DerivedKey a, b;
  DerivePasswordKey(full.c_str(), kSalt, true, a);
  DerivePasswordKey(longer.c_str(), kSalt, true, b);
  EXPECT_TRUE(sameKey(a, derive(full, kSalt, true)));
  EXPECT_TRUE(sameKey(a, b));
}

TEST(KeyDerivation, CacheServesRepeatsAndFillsFourSlotsRoundRobin) {
  WipeKeyCache();
  DerivedKey first, again;
  const uint32_t before = KeyDerivationsRun();
  DerivePasswordKey("secret", kSalt, true, first);
  DerivePasswordKey("secret", kSalt, true, again);
  EXPECT_EQ(KeyDerivationsRun(), before + 1) << "the second set-up is a cache hit";
  EXPECT_TRUE(sameKey(first, again));

  // Same password and salt with the other version switch: a new entry.
  DerivePasswordKey("secret", kSalt, false, again);
  EXPECT_EQ(KeyDerivationsRun(), before + 2);
  EXPECT_TRUE(KeyCacheSlotAt(0).keepInput);
  EXPECT_FALSE(KeyCacheSlotAt(1).keepInput);

  DerivePasswordKey("secret", nullptr, true, again);  // slot 2, no salt
  DerivePasswordKey("other", kSalt, true, again);     // slot 3
  EXPECT_EQ(KeyCacheNextSlot(), 0);
  EXPECT_FALSE(KeyCacheSlotAt(2).hasSalt);

  uint8_t fifthSalt[8] = {9, 9, 9, 9, 9, 9, 9, 9};
  DerivePasswordKey("secret", fifthSalt, true, again);
  EXPECT_EQ(KeyDerivationsRun(), before + 5);
  EXPECT_EQ(memcmp(KeyCacheSlotAt(0).salt, fifthSalt, 8), 0) << "the fifth derivation takes slot 0";
  EXPECT_EQ(KeyCacheNextSlot(), 1);
  // The first entry is gone: asking for it derives again.
  DerivePasswordKey("secret", kSalt, true, again);
  EXPECT_EQ(KeyDerivationsRun(), before + 6);
  EXPECT_TRUE(sameKey(first, again));
}

TEST(KeyDerivation, CipherSetUpByPasswordEqualsSetUpByTheDerivedKey) {
  WipeKeyCache();
  DerivedKey derived;
  DerivePasswordKey("secret", kSalt, false, derived);
  ArchiveCipher byPassword, byKey;
  byPassword.setPasswordKey("secret", kSalt, false, false);
  byKey.setKey(derived.key, derived.iv);
  Bytes a(48), b(48);
  for (size_t i = 0; i < a.size(); i++) a[i] = b[i] = uint8_t(i * 7);
  byPassword.decryptBlocks(a.data(), a.size());
  byKey.decryptBlocks(b.data(), b.size());
  EXPECT_EQ(a, b);
}

}  // namespace
