// Key and initial vector of the archive encryption from a password and an optional
// 8-byte salt: 262,144 rounds of SHA-1 over the password's UTF-16 bytes, the salt and a
// round counter. A process-wide cache of four derivations spares the work when the same
// password and salt come back (every encrypted header has its own salt, and an archive
// is read twice: the comment pass and the extraction pass).
#pragma once

#include "base/Types.h"

struct DerivedKey {
  uint8_t key[16];
  uint8_t iv[16];
};

constexpr int kPasswordUnits = 128;  // the UTF-16 area: at most 127 units are used
constexpr uint32_t kDerivationRounds = 0x40000;

// The derivation itself, without the cache: units are the password's UTF-16 units (at
// most 127 are used), salt is 8 bytes or null. keepInput is the version switch (36 or
// higher): with it off, SHA-1 rewrites whole blocks of the hashed password bytes in
// place and later rounds hash the changed bytes, as the older version did.
void DeriveKey(const wchar16* units, size_t count, const uint8_t* salt, bool keepInput, DerivedKey& out);

// Steps of a key set-up from a narrow (ANSI) password: the cache first, else the
// conversion to UTF-16 and DeriveKey, stored in the next slot round-robin.
void DerivePasswordKey(const char* password, const uint8_t* salt, bool keepInput, DerivedKey& out);

struct KeyCacheSlot {
  char password[kPasswordSize];
  bool used;
  bool hasSalt;
  uint8_t salt[8];
  bool keepInput;
  DerivedKey derived;
};
constexpr int kKeyCacheSlots = 4;

// For tests and the exit path: the cache as it stands, the slot the next new derivation
// takes, how many derivations ran (cache hits excluded), and wiping it all.
const KeyCacheSlot& KeyCacheSlotAt(int index);
int KeyCacheNextSlot();
uint32_t KeyDerivationsRun();
void WipeKeyCache();
