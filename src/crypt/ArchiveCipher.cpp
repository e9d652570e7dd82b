// Placeholder until the cipher is written: no key is ever set, so nothing is decrypted.
#include "crypt/ArchiveCipher.h"

#include <string.h>

ArchiveCipher::ArchiveCipher() {
  memset(chain_, 0, sizeof chain_);
  memset(roundKeys_, 0, sizeof roundKeys_);
}

ArchiveCipher::~ArchiveCipher() {
  secureWipe(chain_, sizeof chain_);
  secureWipe(roundKeys_, sizeof roundKeys_);
}

void ArchiveCipher::setPasswordKey(const char*, const uint8_t*, bool, bool) {}

size_t ArchiveCipher::decryptBlocks(uint8_t*, size_t length) { return length / 16 * 16; }
