// ArchiveCipher: AES-128 in CBC mode, keyed from a password and an 8-byte salt, for
// encrypted file data and encrypted headers. Only decryption is ever needed here.
#pragma once

#include "base/Types.h"

class ArchiveCipher {
 public:
  ArchiveCipher();
  ~ArchiveCipher();
  ArchiveCipher(const ArchiveCipher&) = delete;
  ArchiveCipher& operator=(const ArchiveCipher&) = delete;

  // Derives (or takes from the cache) key and initial vector and prepares decryption.
  // keepInput: the block's version is 36 or higher. skip: data of versions below 29,
  // whose older encryption is not provided; the call then changes nothing, as does an
  // empty password.
  void setPasswordKey(const char* password, const uint8_t* salt, bool keepInput, bool skip);
  // Decrypts whole 16-byte blocks in place; returns the bytes done. The chain carries over.
  size_t decryptBlocks(uint8_t* data, size_t length);

 private:
  uint8_t chain_[16];
  uint32_t roundKeys_[44];
  bool keyed_ = false;
};
