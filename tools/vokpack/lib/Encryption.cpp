// Writer-side encryption: passwords, salts, keys, sealed headers and encrypted data.
#ifdef _WIN32
#define _CRT_RAND_S  // rand_s: the system's cryptographic random source
#endif
#include "Encryption.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>

#include "AesEncryptor.h"
#include "TextForms.h"
#include "crypt/Crc32.h"
#include "crypt/Sha1.h"

namespace vokpack {

namespace {

constexpr size_t kMaxPasswordBytes = kPasswordSize - 1;
constexpr size_t kChunk = 1 << 16;

}  // namespace

WriterError checkPassword(const std::string& password) {
  if (password.empty()) return WriterError::usage("the password is empty");
  if (password.size() > kMaxPasswordBytes)
    return WriterError::usage("the password is longer than " + std::to_string(kMaxPasswordBytes) + " bytes");
  if (password.find('\0') != std::string::npos) return WriterError::usage("the password holds a zero character");
  if (!utf8ToUtf16(password)) return WriterError::usage("the password is not valid UTF-8");
  return {};
}

WriterError randomBytes(uint8_t* out, size_t count) {
#ifdef _WIN32
  for (size_t i = 0; i < count; i++) {
    unsigned int value;
    if (rand_s(&value) != 0) return WriterError::io("the system gave no random bytes");
    out[i] = uint8_t(value);
  }
  return {};
#else
  FILE* source = fopen("/dev/urandom", "rb");
  if (!source) return WriterError::io(std::string("cannot open /dev/urandom: ") + strerror(errno));
  const size_t got = fread(out, 1, count, source);
  fclose(source);
  if (got != count) return WriterError::io("cannot read /dev/urandom");
  return {};
#endif
}

WriterError freshSalt(Salt& salt) { return randomBytes(salt.data(), salt.size()); }

WriterError SaltSource::next(Salt& salt) {
  if (seed_.empty()) return freshSalt(salt);
  uint8_t number[8];
  for (int i = 0; i < 8; i++) number[i] = uint8_t(count_ >> (8 * i));
  count_++;
  Sha1Context context;
  Sha1Init(context);
  Sha1Update(context, reinterpret_cast<const uint8_t*>(seed_.data()), seed_.size());
  Sha1Update(context, number, sizeof number);
  uint32_t digest[5];
  Sha1Final(context, digest, true);
  uint8_t bytes[20];
  Sha1DigestBytes(digest, bytes);
  std::copy(bytes, bytes + salt.size(), salt.begin());
  return {};
}

DerivedKey keyFor(const std::string& password, const Salt& salt, bool keepInput) {
  std::u16string units = utf8ToUtf16(password).value_or(std::u16string());
  DerivedKey key;
  DeriveKey(reinterpret_cast<const wchar16*>(units.data()), units.size(), salt.data(), keepInput, key);
  secureWipe(&units[0], units.size() * sizeof(char16_t));
  return key;
}

void encryptPadded(Bytes& data, const DerivedKey& key) {
  data.resize(size_t(paddedSize(data.size())), 0);
  AesCbcEncryptor encryptor(key.key, key.iv);
  encryptor.encrypt(data.data(), data.size() / 16);
}

Bytes sealHeader(const Bytes& header, const Salt& salt, const DerivedKey& key) {
  Bytes body = header;
  encryptPadded(body, key);
  Bytes out(salt.begin(), salt.end());
  putBytes(out, body);
  return out;
}

EncryptingSource::EncryptingSource(std::shared_ptr<DataSource> inner, uint64_t size, const DerivedKey& key)
    : inner_(std::move(inner)), size_(size), key_(key) {}

EncryptingSource::~EncryptingSource() { secureWipe(&key_, sizeof key_); }

WriterError EncryptingSource::open() {
  encryptor_ = std::make_unique<AesCbcEncryptor>(key_.key, key_.iv);
  plainLeft_ = size_;
  plainCrc_ = 0xFFFFFFFF;
  ready_.clear();
  readyPos_ = 0;
  return inner_ ? inner_->open() : WriterError{};
}

// Reads the next chunk of plain data (the last one padded) and encrypts it.
WriterError EncryptingSource::refill() {
  ready_.assign(size_t(std::min<uint64_t>(plainLeft_, kChunk)), 0);
  readyPos_ = 0;
  for (size_t have = 0; have < ready_.size();) {
    size_t got = 0;
    if (WriterError e = inner_->read(ready_.data() + have, ready_.size() - have, got)) return e;
    if (got == 0) return WriterError::io("data became shorter while it was being read");
    have += got;
  }
  plainCrc_ = UpdateCrc(plainCrc_, ready_.data(), ready_.size());
  plainLeft_ -= ready_.size();
  ready_.resize(size_t(paddedSize(ready_.size())), 0);
  encryptor_->encrypt(ready_.data(), ready_.size() / 16);
  return {};
}

WriterError EncryptingSource::read(uint8_t* out, size_t size, size_t& got) {
  got = 0;
  if (readyPos_ == ready_.size()) {
    if (plainLeft_ == 0) {
      // Everything delivered: a further byte of the inner source means it grew.
      return inner_ ? inner_->read(out, std::min<size_t>(size, 1), got) : WriterError{};
    }
    if (WriterError e = refill()) return e;
  }
  got = std::min(size, ready_.size() - readyPos_);
  memcpy(out, ready_.data() + readyPos_, got);
  readyPos_ += got;
  return {};
}

}  // namespace vokpack
