// The salts of an archive's encrypted data and headers.
#pragma once

#include <stdint.h>

#include <array>
#include <string>

#include "WriterError.h"

namespace vokpack {

using Salt = std::array<uint8_t, 8>;

// Where an archive's salts come from: the random source, or, when reproducible encrypted
// output is asked for, a seed: the n-th salt (n from 0) is the first eight bytes of the
// SHA-1 of the seed followed by n as eight little-endian bytes. Two archives written
// with the same seed and password share keys and initial vectors, so a seed is for
// rebuilding one release bit for bit, never to be used for different contents.
class SaltSource {
 public:
  explicit SaltSource(std::string seed) : seed_(std::move(seed)) {}
  WriterError next(Salt& salt);

 private:
  std::string seed_;  // empty: random salts
  uint64_t count_ = 0;
};

}  // namespace vokpack
