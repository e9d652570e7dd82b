// ArchiveCipher: AES-128 in CBC mode, keyed from a password and an 8-byte salt, for
// encrypted file data and encrypted headers. Only decryption is ever needed here.
#pragma once

#include "base/Types.h"
#include "crypt/Aes.h"

class ArchiveCipher {
 public:
  ArchiveCipher();  // also makes sure the AES tables exist
  ~ArchiveCipher();
  ArchiveCipher(const ArchiveCipher&) = delete;
  ArchiveCipher& operator=(const ArchiveCipher&) = delete;

  // Derives (or takes from the cache) key and initial vector and prepares decryption.
  // keepInput: the block's version is 36 or higher. skip: data of versions below 29,
  // whose older encryption is not provided; the call then changes nothing, as does an
  // empty password. salt: 8 bytes or null.
  void setPasswordKey(const char* password, const uint8_t* salt, bool keepInput, bool skip);
  // Expands the key for decryption and starts the chain at iv.
  void setKey(const uint8_t key[16], const uint8_t iv[16]);
  // Decrypts the whole 16-byte blocks of data in place; a remainder is left untouched.
  // Returns the bytes done. The chain carries over from call to call. Before any key
  // was set nothing is changed.
  size_t decryptBlocks(uint8_t* data, size_t length);

 private:
  uint8_t chain_[16];
  AesDecryptKey roundKeys_;
  bool keyed_ = false;
};
