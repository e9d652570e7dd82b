// Encryption in the archive writer: the password rules, fresh salts, keys derived with
// the module's own derivation (so writer and reader share it), encrypted headers, and
// entry data encrypted on its way from the source to the archive.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "ArchiveWriter.h"
#include "Bytes.h"
#include "SaltSource.h"
#include "WriterError.h"
#include "crypt/KeyDerivation.h"

namespace vokpack {

// The module reads at most 127 bytes of password; an empty one means "no password".
// Also refuses zero characters and malformed UTF-8 (the password is taken as UTF-8 and
// hashed as UTF-16, as the module does on systems whose narrow text is UTF-8).
WriterError checkPassword(const std::string& password);

// Bytes from the system's random source (/dev/urandom; rand_s on Windows).
WriterError randomBytes(uint8_t* out, size_t count);
WriterError freshSalt(Salt& salt);

// keepInput is the version switch: entries and headers of version 36 and up.
DerivedKey keyFor(const std::string& password, const Salt& salt, bool keepInput);

inline uint64_t paddedSize(uint64_t size) { return (size + 15) & ~uint64_t(15); }

// An encrypted header as stored: the salt, then the header padded with zeros to a
// multiple of 16 bytes and encrypted.
Bytes sealHeader(const Bytes& header, const Salt& salt, const DerivedKey& key);
inline size_t sealedSize(size_t headerSize) { return 8 + size_t(paddedSize(headerSize)); }

// Pads data with zeros to a multiple of 16 bytes and encrypts it in place.
void encryptPadded(Bytes& data, const DerivedKey& key);

// The packed data of a stored encrypted entry: the size bytes of the inner source,
// zero-padded to a multiple of 16 and encrypted. plainCrc() is the CRC-32 (not
// inverted) of the plain bytes delivered so far. Once all is delivered, a further read
// reports one byte when the inner source has more than size bytes.
class EncryptingSource : public DataSource {
 public:
  EncryptingSource(std::shared_ptr<DataSource> inner, uint64_t size, const DerivedKey& key);
  ~EncryptingSource() override;
  WriterError open() override;
  WriterError read(uint8_t* out, size_t size, size_t& got) override;
  uint32_t plainCrc() const { return plainCrc_; }

 private:
  WriterError refill();

  std::shared_ptr<DataSource> inner_;
  uint64_t size_;
  DerivedKey key_;
  std::unique_ptr<class AesCbcEncryptor> encryptor_;
  uint64_t plainLeft_ = 0;
  uint32_t plainCrc_ = 0xFFFFFFFF;
  Bytes ready_;  // encrypted bytes not yet handed out
  size_t readyPos_ = 0;
};

}  // namespace vokpack
