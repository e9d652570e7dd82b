// Password-based key derivation with its four-slot cache.
#include "crypt/KeyDerivation.h"

#include <string.h>

#include "base/ExitStatus.h"
#include "crypt/Sha1.h"
#include "fsys/Encoding.h"

namespace {

KeyCacheSlot keyCache[kKeyCacheSlots];
int nextSlot = 0;
uint32_t derivationsRun = 0;

bool matches(const KeyCacheSlot& slot, const char* password, const uint8_t* salt, bool keepInput) {
  if (!slot.used || strncmp(slot.password, password, kPasswordSize) != 0) return false;
  if (slot.hasSalt != (salt != nullptr) || slot.keepInput != keepInput) return false;
  return salt == nullptr || memcmp(slot.salt, salt, 8) == 0;
}

void store(const char* password, const uint8_t* salt, bool keepInput, const DerivedKey& derived) {
  // A fatal end wipes the cache with the run password.
  RegisterFatalCleanup(kCleanupKeys, WipeKeyCache);
  KeyCacheSlot& slot = keyCache[nextSlot];
  secureWipe(&slot, sizeof slot);
  const size_t length = strnlen(password, kPasswordSize - 1);
  memcpy(slot.password, password, length);
  slot.used = true;
  slot.hasSalt = salt != nullptr;
  if (salt != nullptr) memcpy(slot.salt, salt, 8);
  slot.keepInput = keepInput;
  slot.derived = derived;
  nextSlot = (nextSlot + 1) % kKeyCacheSlots;
}

}  // namespace

static void derivePasswordKey(const char* password, const uint8_t* salt, bool keepInput, DerivedKey& out);

void DeriveKey(const wchar16* units, size_t count, const uint8_t* salt, bool keepInput, DerivedKey& out) {
  derivationsRun++;
  if (count > kPasswordUnits - 1) count = kPasswordUnits - 1;
  // P: each unit low byte first, then the salt. The same memory is hashed every round,
  // so with keepInput off the rewritten blocks are what later rounds see.
  uint8_t P[2 * (kPasswordUnits - 1) + 8];
  size_t length = 0;
  for (size_t i = 0; i < count; i++) {
    P[length++] = uint8_t(units[i]);
    P[length++] = uint8_t(units[i] >> 8);
  }
  if (salt != nullptr) {
    memcpy(P + length, salt, 8);
    length += 8;
  }
  Sha1Context h;
  Sha1Init(h);
  for (uint32_t i = 0; i < kDerivationRounds; i++) {
    Sha1Update(h, P, length, keepInput);
    uint8_t counter[3] = {uint8_t(i), uint8_t(i >> 8), uint8_t(i >> 16)};
    Sha1Update(h, counter, 3, keepInput);
    if (i % (kDerivationRounds / 16) == 0) {
      Sha1Context snapshot = h;
      uint32_t digest[5];
      Sha1Final(snapshot, digest, keepInput);
      out.iv[i / (kDerivationRounds / 16)] = uint8_t(digest[4]);
    }
  }
  uint32_t digest[5];
  Sha1Final(h, digest, keepInput);
  for (int k = 0; k < 4; k++)
    for (int m = 0; m < 4; m++) out.key[4 * k + m] = uint8_t(digest[k] >> (8 * m));
  secureWipe(P, sizeof P);
  secureWipe(digest, sizeof digest);
}

void DerivePasswordKey(const char* text, const uint8_t* salt, bool keepInput, DerivedKey& out) {
  // Passwords live in 128-byte areas; a longer text is taken as its first 127 bytes.
  char password[kPasswordSize] = {};
  memcpy(password, text, strnlen(text, kPasswordSize - 1));
  derivePasswordKey(password, salt, keepInput, out);
  secureWipe(password, sizeof password);
}

static void derivePasswordKey(const char* password, const uint8_t* salt, bool keepInput, DerivedKey& out) {
  for (const KeyCacheSlot& slot : keyCache) {
    if (matches(slot, password, salt, keepInput)) {
      out = slot.derived;
      return;
    }
  }
  // Every byte of a narrow password gives at most one UTF-16 unit, so a password of up
  // to 127 bytes always fits the area with its terminator.
  wchar16 units[kPasswordUnits] = {};
  ansiToWide(password, units, kPasswordUnits);
  units[kPasswordUnits - 1] = 0;
  DeriveKey(units, wideLength(units), salt, keepInput, out);
  secureWipe(units, sizeof units);
  store(password, salt, keepInput, out);
}

const KeyCacheSlot& KeyCacheSlotAt(int index) { return keyCache[index]; }
int KeyCacheNextSlot() { return nextSlot; }
uint32_t KeyDerivationsRun() { return derivationsRun; }

void WipeKeyCache() {
  secureWipe(keyCache, sizeof keyCache);
  nextSlot = 0;
}
