// PPM blocks side by side with our LZ level 5 and with xz at preset 6 (liblzma, the same
// code as `xz -6` / `xz -d`), on one text file in one run: compressed size, compression
// time and decompression throughput (MB/s of output, best of a few runs, in CPU time of
// this process so that other load on the machine does not count). The PPM and LZ
// streams decode through the module's LzDecoder with output to memory.
// Run: ppm_bench FILE [ORDER:MB ...]     (default 6:16 8:64)
// The corpus: text of the licences and manual pages, e.g.
//   { cat /usr/share/common-licenses/*; find /usr/share/man -name '*.gz' | sort | xargs zcat; }
//     | head -c 6M > /tmp/ppm-corpus/text.txt
#include <lzma.h>

#include <time.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "StreamCompressor.h"
#include "archive/PackedStream.h"
#include "unpack/LzDecoder.h"

namespace {

using Bytes = std::vector<uint8_t>;
double cpuSeconds() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

template <class F>
double bestOf(int runs, F&& f) {
  double best = 1e30;
  for (int i = 0; i < runs; i++) {
    const double start = cpuSeconds();
    f();
    best = std::min(best, cpuSeconds() - start);
  }
  return best;
}

// One decoder as the extractor uses it: a non-solid file, output to memory.
bool decodeWithModule(const Bytes& packed, Bytes& out) {
  PackedStream stream;
  LzDecoder decoder(stream);
  decoder.init();
  stream.fromMemory(packed.data(), packed.size(), 0);
  stream.toMemory(out.data(), uint32_t(out.size()));
  decoder.setExpectedSize(int64_t(out.size()));
  decoder.decompress(29, false);
  return stream.unpackedWritten == out.size();
}

Bytes xzCompress(const Bytes& data) {
  Bytes out(lzma_stream_buffer_bound(data.size()));
  size_t pos = 0;
  if (lzma_easy_buffer_encode(6, LZMA_CHECK_CRC32, nullptr, data.data(), data.size(), out.data(), &pos,
                              out.size()) != LZMA_OK)
    return {};
  out.resize(pos);
  return out;
}

bool xzDecompress(const Bytes& packed, Bytes& out) {
  uint64_t limit = UINT64_MAX;
  size_t inPos = 0, outPos = 0;
  return lzma_stream_buffer_decode(&limit, 0, nullptr, packed.data(), &inPos, packed.size(), out.data(),
                                   &outPos, out.size()) == LZMA_OK &&
         outPos == out.size();
}

void row(const std::string& name, size_t original, size_t packed, double packSeconds, double unpackSeconds) {
  const double mb = double(original) / 1e6;
  printf("%-22s %10zu %7.3f %9.2f %11.1f\n", name.c_str(), packed, double(packed) / double(original),
         mb / packSeconds, mb / unpackSeconds);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: ppm_bench FILE [ORDER:MB ...]\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const Bytes data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (data.empty()) {
    fprintf(stderr, "cannot read %s\n", argv[1]);
    return 2;
  }
  std::vector<std::pair<int, int>> models;
  for (int i = 2; i < argc; i++) {
    int order = 0, mb = 0;
    if (sscanf(argv[i], "%d:%d", &order, &mb) == 2) models.push_back({order, mb});
  }
  if (models.empty()) models = {{6, 16}, {8, 64}};

  printf("%s: %zu bytes\n", argv[1], data.size());
  printf("%-22s %10s %7s %9s %11s\n", "method", "packed", "ratio", "pack MB/s", "unpack MB/s");
  Bytes out(data.size());
  bool allOk = true;

  for (const auto& m : models) {
    vokpack::PpmOptions options;
    options.order = m.first;
    options.memoryMb = m.second;
    Bytes packed;
    const double pack = bestOf(1, [&] {
      vokpack::StreamCompressor compressor(5, vokpack::PpmUse::kAlways, options);
      packed = compressor.encode(data.data(), data.size(), false);
    });
    bool ok = true;
    const double unpack = bestOf(3, [&] { ok = decodeWithModule(packed, out) && out == data; });
    allOk &= ok;
    row("ppm order " + std::to_string(m.first) + ", " + std::to_string(m.second) + " MB" + (ok ? "" : " FAILED"),
        data.size(), packed.size(), pack, unpack);
  }

  {
    Bytes packed;
    const double pack = bestOf(1, [&] {
      vokpack::StreamCompressor compressor(5, vokpack::PpmUse::kNever, vokpack::PpmOptions());
      packed = compressor.encode(data.data(), data.size(), false);
    });
    bool ok = true;
    const double unpack = bestOf(3, [&] { ok = decodeWithModule(packed, out) && out == data; });
    allOk &= ok;
    row(std::string("lz level 5") + (ok ? "" : " FAILED"), data.size(), packed.size(), pack, unpack);
  }

  {
    Bytes packed;
    const double pack = bestOf(1, [&] { packed = xzCompress(data); });
    bool ok = true;
    const double unpack = bestOf(3, [&] { ok = xzDecompress(packed, out) && out == data; });
    allOk &= ok;
    row(std::string("xz -6 (liblzma)") + (ok ? "" : " FAILED"), data.size(), packed.size(), pack, unpack);
  }
  return allOk ? 0 : 1;
}
