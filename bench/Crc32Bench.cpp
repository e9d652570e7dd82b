// CRC-32 throughput: our UpdateCrc against zlib's crc32() over the same 64 MB buffer.
// Run: crc32_bench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

#include "crypt/Crc32.h"

namespace {

constexpr size_t kBufferBytes = 64u << 20;

const std::vector<uint8_t>& sharedBuffer() {
  static const std::vector<uint8_t> buffer = [] {
    std::vector<uint8_t> data(kBufferBytes);
    std::mt19937 random(12345);
    for (auto& byte : data) byte = static_cast<uint8_t>(random());
    return data;
  }();
  return buffer;
}

void checkSameResult(benchmark::State& state) {
  const auto& data = sharedBuffer();
  const uint32_t ours = Crc32Of(data.data(), data.size());
  const uint32_t theirs = static_cast<uint32_t>(crc32(0, data.data(), static_cast<uInt>(data.size())));
  if (ours != theirs) state.SkipWithError("CRC values differ");
}

void BM_UpdateCrc(benchmark::State& state) {
  const auto& data = sharedBuffer();
  checkSameResult(state);
  for (auto _ : state) {
    uint32_t crc = UpdateCrc(0xFFFFFFFFu, data.data(), data.size());
    benchmark::DoNotOptimize(crc);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
}

// The table-only path, what processors without a carry-less multiply run.
void BM_UpdateCrcByTable(benchmark::State& state) {
  const auto& data = sharedBuffer();
  for (auto _ : state) {
    uint32_t crc = UpdateCrcByTable(0xFFFFFFFFu, data.data(), data.size());
    benchmark::DoNotOptimize(crc);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
}

void BM_ZlibCrc32(benchmark::State& state) {
  const auto& data = sharedBuffer();
  for (auto _ : state) {
    uLong crc = crc32(0, data.data(), static_cast<uInt>(data.size()));
    benchmark::DoNotOptimize(crc);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
}

}  // namespace

BENCHMARK(BM_UpdateCrc)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_UpdateCrcByTable)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ZlibCrc32)->Unit(benchmark::kMillisecond)->MinTime(1.0);

BENCHMARK_MAIN();
