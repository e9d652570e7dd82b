// The cipher object of encrypted data and headers: key set-up through the derivation
// cache, then CBC decryption that continues from call to call.
#include "crypt/ArchiveCipher.h"

#include <string.h>

#include "crypt/KeyDerivation.h"

ArchiveCipher::ArchiveCipher() {
  AesBuildTables();
  memset(chain_, 0, sizeof chain_);
  memset(&roundKeys_, 0, sizeof roundKeys_);
}

ArchiveCipher::~ArchiveCipher() {
  secureWipe(chain_, sizeof chain_);
  secureWipe(&roundKeys_, sizeof roundKeys_);
}

void ArchiveCipher::setPasswordKey(const char* password, const uint8_t* salt, bool keepInput, bool skip) {
  if (skip || password == nullptr || password[0] == 0) return;
  DerivedKey derived;
  DerivePasswordKey(password, salt, keepInput, derived);
  setKey(derived.key, derived.iv);
  secureWipe(&derived, sizeof derived);
}

void ArchiveCipher::setKey(const uint8_t key[16], const uint8_t iv[16]) {
  AesPrepareDecryptKey(key, roundKeys_);
  memcpy(chain_, iv, sizeof chain_);
  keyed_ = true;
}

size_t ArchiveCipher::decryptBlocks(uint8_t* data, size_t length) {
  const size_t blocks = length / kAesBlock;
  if (keyed_) AesDecryptCbc(roundKeys_, chain_, data, blocks);
  return blocks * kAesBlock;
}
