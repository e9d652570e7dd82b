// Encryption throughput: AES-128-CBC decryption and SHA-1 over 16 KiB buffers (the
// largest block size of the peer's speed test), and the time of one key derivation.
// bench/crypt-vs-openssl.sh runs this next to the peer's speed test.
// Run: crypt_bench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "crypt/Aes.h"
#include "crypt/ArchiveCipher.h"
#include "crypt/KeyDerivation.h"
#include "crypt/Sha1.h"

namespace {

constexpr size_t kBufferBytes = 16384;

std::vector<uint8_t> randomBuffer() {
  std::vector<uint8_t> data(kBufferBytes);
  std::mt19937 random(12345);
  for (auto& byte : data) byte = static_cast<uint8_t>(random());
  return data;
}

// arg 1: the processor's AES instructions, 0: the table path.
void BM_AesCbcDecrypt(benchmark::State& state) {
  AesAllowAcceleration(state.range(0) != 0);
  if (state.range(0) != 0 && !AesAccelerated()) {
    state.SkipWithError("no AES instructions");
    return;
  }
  std::vector<uint8_t> data = randomBuffer();
  const uint8_t key[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  const uint8_t iv[16] = {};
  ArchiveCipher cipher;
  cipher.setKey(key, iv);
  for (auto _ : state) {
    cipher.decryptBlocks(data.data(), data.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
  AesAllowAcceleration(true);
}
BENCHMARK(BM_AesCbcDecrypt)->Arg(1)->Arg(0);

// arg 1: the processor's SHA instructions, 0: the portable compression.
void BM_Sha1(benchmark::State& state) {
  Sha1AllowAcceleration(state.range(0) != 0);
  if (state.range(0) != 0 && !Sha1Accelerated()) {
    state.SkipWithError("no SHA instructions");
    return;
  }
  const std::vector<uint8_t> data = randomBuffer();
  for (auto _ : state) {
    Sha1Context context;
    Sha1Init(context);
    Sha1Update(context, data.data(), data.size());
    uint32_t digest[5];
    Sha1Final(context, digest, true);
    benchmark::DoNotOptimize(digest);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
  Sha1AllowAcceleration(true);
}
BENCHMARK(BM_Sha1)->Arg(1)->Arg(0);

// args: password length, keepInput (36 and up), SHA instructions.
void BM_KeyDerivation(benchmark::State& state) {
  Sha1AllowAcceleration(state.range(2) != 0);
  const std::u16string password(size_t(state.range(0)), u'p');
  const uint8_t salt[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  for (auto _ : state) {
    DerivedKey out;
    DeriveKey(reinterpret_cast<const wchar16*>(password.data()), password.size(), salt, state.range(1) != 0, out);
    benchmark::DoNotOptimize(out);
  }
  Sha1AllowAcceleration(true);
}
BENCHMARK(BM_KeyDerivation)
    ->ArgNames({"chars", "keep", "shaext"})
    ->Args({8, 1, 1})->Args({8, 0, 1})->Args({60, 1, 1})->Args({60, 0, 1})
    ->Args({8, 1, 0})->Args({60, 0, 0})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
