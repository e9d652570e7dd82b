// SHA-1: the FIPS 180 digests through both compression paths, and the in-place effect of
// keepInput checked against a message schedule computed here from the definition.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "crypt/Sha1.h"
#include "support/TestBytes.h"

namespace {

typedef std::vector<uint8_t> Bytes;

std::string hexDigest(const uint32_t digest[5]) {
  char text[41];
  for (int i = 0; i < 5; i++) snprintf(text + 8 * i, 9, "%08x", digest[i]);
  return text;
}

std::string sha1Of(const Bytes& data, bool keepInput, size_t piece = 0) {
  Bytes copy = data;
  Sha1Context context;
  Sha1Init(context);
  if (piece == 0) piece = copy.size() + 1;
  for (size_t at = 0; at < copy.size(); at += piece)
    Sha1Update(context, copy.data() + at, std::min(piece, copy.size() - at), keepInput);
  uint32_t digest[5];
  Sha1Final(context, digest, keepInput);
  return hexDigest(digest);
}

Bytes bytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

// W[64..79] of one block as native words, straight from the FIPS 180 schedule.
Bytes scheduleTail(const uint8_t* block) {
  uint32_t W[80];
  for (int t = 0; t < 16; t++)
    W[t] = uint32_t(block[4 * t]) << 24 | uint32_t(block[4 * t + 1]) << 16 | uint32_t(block[4 * t + 2]) << 8 |
           block[4 * t + 3];
  for (int t = 16; t < 80; t++) {
    const uint32_t x = W[t - 3] ^ W[t - 8] ^ W[t - 14] ^ W[t - 16];
    W[t] = (x << 1) | (x >> 31);
  }
  Bytes out(64);
  memcpy(out.data(), W + 64, 64);
  return out;
}

// Runs each test once with the portable compression and once with the processor's SHA
// instructions (when this machine has them).
class Sha1Paths : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    if (GetParam() && !accelerationPresent()) GTEST_SKIP() << "no SHA instructions here";
    Sha1AllowAcceleration(GetParam());
  }
  void TearDown() override { Sha1AllowAcceleration(true); }
  static bool accelerationPresent() {
    Sha1AllowAcceleration(true);
    return Sha1Accelerated();
  }
};

TEST_P(Sha1Paths, StandardDigestsWithAndWithoutKeepInput) {
  const struct {
    Bytes message;
    const char* digest;
  } cases[] = {
      {bytesOf(""), "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {bytesOf("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {bytesOf("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
       "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
      {bytesOf("abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrs"
               "mnopqrstnopqrstu"),
       "a49b2446a02c645bf419f995b67091253a04a259"},
      {Bytes(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
  };
  for (const auto& c : cases) {
    for (bool keepInput : {true, false}) {
      EXPECT_EQ(sha1Of(c.message, keepInput), c.digest) << c.message.size() << " bytes, keepInput " << keepInput;
      EXPECT_EQ(sha1Of(c.message, keepInput, 7), c.digest) << "in 7-byte pieces";
      EXPECT_EQ(sha1Of(c.message, keepInput, 64), c.digest) << "in 64-byte pieces";
    }
  }
}

TEST_P(Sha1Paths, PiecesOfAnySizeGiveTheOneShotDigest) {
  const Bytes data = randomBytes(1000, 7);
  const std::string whole = sha1Of(data, true);
  for (size_t piece : {1, 3, 55, 56, 63, 64, 65, 127, 128, 129, 999})
    EXPECT_EQ(sha1Of(data, false, piece), whole) << "piece " << piece;
}

// 128 bytes in one call on a fresh context: the first 64 pass through the context's
// buffer, the second 64 are transformed where they lie.
TEST_P(Sha1Paths, WholeBlocksInTheCallersMemoryAreRewrittenUnlessKept) {
  const Bytes original = randomBytes(128, 11);
  for (bool keepInput : {true, false}) {
    Bytes data = original;
    Sha1Context context;
    Sha1Init(context);
    Sha1Update(context, data.data(), data.size(), keepInput);
    EXPECT_EQ(Bytes(data.begin(), data.begin() + 64), Bytes(original.begin(), original.begin() + 64));
    const Bytes second(data.begin() + 64, data.end());
    if (keepInput)
      EXPECT_EQ(second, Bytes(original.begin() + 64, original.end()));
    else
      EXPECT_EQ(second, scheduleTail(original.data() + 64));
  }
  // A zero block's schedule is zero: the format's own example leaves zeros behind.
  Bytes zeros(128, 0);
  Sha1Context context;
  Sha1Init(context);
  Sha1Update(context, zeros.data(), zeros.size(), false);
  EXPECT_EQ(zeros, Bytes(128, 0));
}

TEST_P(Sha1Paths, CallsThatNeverReachAWholeBlockPastTheBufferLeaveTheCallersMemory) {
  const Bytes original = randomBytes(200, 13);
  Bytes data = original;
  Sha1Context context;
  Sha1Init(context);
  Sha1Update(context, data.data(), 40, false);        // used 40
  Sha1Update(context, data.data() + 40, 87, false);   // 24 fill the buffer, 63 stay
  Sha1Update(context, data.data() + 127, 1, false);   // completes a block in the buffer
  EXPECT_EQ(data, original);
  // The same data again with a whole block beyond the buffer: that block changes.
  Sha1Update(context, data.data(), 128, false);  // used 0: the first 64 go to the buffer
  EXPECT_EQ(Bytes(data.begin(), data.begin() + 64), Bytes(original.begin(), original.begin() + 64));
  EXPECT_EQ(Bytes(data.begin() + 64, data.begin() + 128), scheduleTail(original.data() + 64));
}

TEST_P(Sha1Paths, TransformOnItsOwn) {
  const Bytes original = randomBytes(64, 17);
  uint32_t kept[5] = {1, 2, 3, 4, 5}, rewritten[5] = {1, 2, 3, 4, 5};
  Bytes a = original, b = original;
  Sha1Transform(kept, a.data(), true);
  Sha1Transform(rewritten, b.data(), false);
  EXPECT_EQ(hexDigest(kept), hexDigest(rewritten));
  EXPECT_EQ(a, original);
  EXPECT_EQ(b, scheduleTail(original.data()));
}

INSTANTIATE_TEST_SUITE_P(Compression, Sha1Paths, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "Accelerated" : "Portable");
                         });

TEST(Sha1, FinalWipesTheContextAndDigestBytesAreBigEndian) {
  Sha1Context context;
  Sha1Init(context);
  Sha1Update(context, reinterpret_cast<const uint8_t*>("abc"), 3);
  uint32_t digest[5];
  Sha1Final(context, digest, true);
  const Sha1Context zero = {};
  EXPECT_EQ(memcmp(&context, &zero, sizeof context), 0);
  uint8_t bytes[20];
  Sha1DigestBytes(digest, bytes);
  EXPECT_EQ(bytes[0], 0xA9);
  EXPECT_EQ(bytes[19], 0x9D);
}

}  // namespace
