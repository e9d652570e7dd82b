// LZ decoding throughput (MB/s of output): our LzDecoder against zlib's inflate on the same
// corpus files, in one run. The corpus comes from bench/make-corpus.sh; each file is
// compressed once with vokpack's encoder (cached beside it as NAME.lzN) and with zlib at
// level 9 (raw deflate, so neither side computes a checksum while decoding).
// Run: VOK_CORPUS=/tmp/vok-corpus VOK_LEVEL=5 taskset -c 0 lz_decode_bench --benchmark_counters_tabular=true
// (pinned: the processors of a virtual machine can differ in speed, and the scheduler may
// move a run between them; --benchmark_enable_random_interleaving=true with repetitions
// spreads the remaining drift over both sides).
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "LzEncoder.h"
#include "archive/PackedStream.h"
#include "unpack/LzDecoder.h"

namespace {

using Bytes = std::vector<uint8_t>;

bool readFile(const std::string& name, Bytes& out) {
  std::ifstream in(name, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

void writeFile(const std::string& name, const Bytes& data) {
  std::ofstream(name, std::ios::binary).write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
}

Bytes deflateRaw(const Bytes& data) {
  z_stream z{};
  deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
  Bytes out(deflateBound(&z, uLong(data.size())));
  z.next_in = const_cast<Bytef*>(data.data());
  z.avail_in = uInt(data.size());
  z.next_out = out.data();
  z.avail_out = uInt(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

size_t inflateRaw(const Bytes& packed, Bytes& out) {
  z_stream z{};
  inflateInit2(&z, -15);
  z.next_in = const_cast<Bytef*>(packed.data());
  z.avail_in = uInt(packed.size());
  z.next_out = out.data();
  z.avail_out = uInt(out.size());
  inflate(&z, Z_FINISH);
  const size_t n = z.total_out;
  inflateEnd(&z);
  return n;
}

struct Sample {
  std::string name;
  Bytes data, ours, zlib;
};

void decodeOurs(benchmark::State& state, const Sample* s) {
  Bytes out(s->data.size());
  PackedStream stream;
  LzDecoder decoder(stream);
  decoder.init();
  for (auto _ : state) {
    stream.resetStream();
    stream.skipUnpackedCrc = true;
    stream.fromMemory(s->ours.data(), s->ours.size());
    stream.toMemory(out.data(), uint32_t(out.size()));
    decoder.setExpectedSize(int64_t(s->data.size()));
    decoder.decompress(29, false);
    benchmark::DoNotOptimize(out.data());
  }
  if (out != s->data) state.SkipWithError("our decoder's output differs");
  state.SetBytesProcessed(int64_t(state.iterations() * s->data.size()));
  state.counters["packed%"] = 100.0 * double(s->ours.size()) / double(s->data.size());
}

void decodeZlib(benchmark::State& state, const Sample* s) {
  Bytes out(s->data.size());
  for (auto _ : state) benchmark::DoNotOptimize(inflateRaw(s->zlib, out));
  if (out != s->data) state.SkipWithError("inflate's output differs");
  state.SetBytesProcessed(int64_t(state.iterations() * s->data.size()));
  state.counters["packed%"] = 100.0 * double(s->zlib.size()) / double(s->data.size());
}

}  // namespace

int main(int argc, char** argv) {
  const char* dirEnv = getenv("VOK_CORPUS");
  const std::string dir = dirEnv ? dirEnv : "/tmp/vok-corpus";
  const int level = getenv("VOK_LEVEL") ? atoi(getenv("VOK_LEVEL")) : 5;
  static std::vector<Sample> samples;
  for (const char* name : {"source.tar", "binaries.tar", "text.txt"}) {
    Sample s;
    s.name = name;
    if (!readFile(dir + "/" + name, s.data)) {
      fprintf(stderr, "missing %s/%s: run bench/make-corpus.sh first\n", dir.c_str(), name);
      return 1;
    }
    const std::string cached = dir + "/" + name + ".lz" + std::to_string(level);
    if (!readFile(cached, s.ours)) {
      vokpack::LzEncoder encoder(level);
      s.ours = encoder.encode(s.data.data(), s.data.size(), false);
      writeFile(cached, s.ours);
    }
    s.zlib = deflateRaw(s.data);
    samples.push_back(std::move(s));
  }
  for (const Sample& s : samples) {
    benchmark::RegisterBenchmark(("LzDecoder/" + s.name).c_str(), decodeOurs, &s)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("zlibInflate/" + s.name).c_str(), decodeZlib, &s)->Unit(benchmark::kMillisecond);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
