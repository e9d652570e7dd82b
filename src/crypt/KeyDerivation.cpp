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

namespace {

constexpr size_t kMaxHashedBytes = 2 * (kPasswordUnits - 1) + 8;  // P: the units and the salt
constexpr uint32_t kIvEvery = kDerivationRounds / 16;  // rounds between two IV bytes
// A round hashes P and three counter bytes: an odd number of bytes, since P is whole
// UTF-16 units and an 8-byte salt. So 64 rounds are the fewest that end on a block
// boundary, and each batch of 64 starts a block.
constexpr uint32_t kBatchRounds = 64;

void putCounter(uint8_t* at, uint32_t round) {
  at[0] = uint8_t(round);
  at[1] = uint8_t(round >> 8);
  at[2] = uint8_t(round >> 16);
}

void setByteCount(Sha1Context& h, uint64_t bytes) {
  h.countLow = uint32_t(bytes << 3);
  h.countHigh = uint32_t(bytes >> 29);
}

// The round loop as the derivation is defined: two updates per round, so that with
// keepInput off SHA-1 rewrites P where it lies and later rounds hash the changed bytes.
void deriveStepwise(uint8_t* P, size_t length, bool keepInput, DerivedKey& out, uint32_t digest[5]) {
  Sha1Context h;
  Sha1Init(h);
  for (uint32_t i = 0; i < kDerivationRounds; i++) {
    Sha1Update(h, P, length, keepInput);
    uint8_t counter[3];
    putCounter(counter, i);
    Sha1Update(h, counter, 3, keepInput);
    if (i % kIvEvery == 0) {
      Sha1Context snapshot = h;
      Sha1Final(snapshot, digest, keepInput);
      out.iv[i / kIvEvery] = uint8_t(digest[4]);
    }
  }
  Sha1Final(h, digest, keepInput);
}

// The same hash when P never changes: the hashed stream is then periodic, so a batch of
// 64 rounds is laid out once, only its counters change, and its blocks are compressed
// in one call. An IV byte is due at the first round of a batch: the digest of what came
// before the batch and that one round.
void derivePeriodic(const uint8_t* P, size_t length, DerivedKey& out, uint32_t digest[5]) {
  const size_t roundBytes = length + 3;
  uint8_t batch[kBatchRounds * (kMaxHashedBytes + 3)];
  for (uint32_t r = 0; r < kBatchRounds; r++) memcpy(batch + r * roundBytes, P, length);
  Sha1Context h;
  Sha1Init(h);
  uint64_t hashed = 0;
  for (uint32_t i = 0; i < kDerivationRounds; i += kBatchRounds) {
    for (uint32_t r = 0; r < kBatchRounds; r++) putCounter(batch + r * roundBytes + length, i + r);
    if (i % kIvEvery == 0) {
      Sha1Context snapshot = h;
      setByteCount(snapshot, hashed);
      Sha1Update(snapshot, batch, roundBytes);
      Sha1Final(snapshot, digest, true);
      out.iv[i / kIvEvery] = uint8_t(digest[4]);
    }
    Sha1CompressBlocks(h.state, batch, roundBytes);  // 64 rounds of roundBytes: roundBytes blocks
    hashed += kBatchRounds * roundBytes;
  }
  setByteCount(h, hashed);
  Sha1Final(h, digest, true);
  secureWipe(batch, sizeof batch);
}

}  // namespace

void DeriveKey(const wchar16* units, size_t count, const uint8_t* salt, bool keepInput, DerivedKey& out) {
  derivationsRun++;
  if (count > kPasswordUnits - 1) count = kPasswordUnits - 1;
  // P: each unit low byte first, then the salt.
  uint8_t P[kMaxHashedBytes];
  size_t length = 0;
  for (size_t i = 0; i < count; i++) {
    P[length++] = uint8_t(units[i]);
    P[length++] = uint8_t(units[i] >> 8);
  }
  if (salt != nullptr) {
    memcpy(P + length, salt, 8);
    length += 8;
  }
  // With keepInput off, SHA-1 transforms a whole block of P in place only when a round's
  // P update reaches past the block the context is filling: that needs more than 64
  // bytes of P, and then happens in some round for every length (a round's odd byte
  // count makes the block offset take every value).
  uint32_t digest[5];
  if (keepInput || length <= 64)
    derivePeriodic(P, length, out, digest);
  else
    deriveStepwise(P, length, keepInput, out, digest);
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
