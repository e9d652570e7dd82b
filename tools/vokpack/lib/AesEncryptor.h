// AES-128 encryption in CBC mode for the archive writer: the counterpart of the module's
// decryption, which never encrypts anything itself. Table-driven, with the forward
// tables generated from the module's S-box.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace vokpack {

class AesCbcEncryptor {
 public:
  AesCbcEncryptor(const uint8_t key[16], const uint8_t iv[16]);
  ~AesCbcEncryptor();
  AesCbcEncryptor(const AesCbcEncryptor&) = delete;
  AesCbcEncryptor& operator=(const AesCbcEncryptor&) = delete;

  // Encrypts whole blocks in place; the chain carries over from call to call.
  void encrypt(uint8_t* data, size_t blocks);

 private:
  uint32_t roundKeys_[44];
  uint8_t chain_[16];
};

}  // namespace vokpack
