// Round trips of filtered files: vokpack transforms and compresses, the real extraction pass
// takes them back; every filter in its native and (where we have one) interpreted form,
// solid sets whose filtered blocks cross the window's end, and automatic x86 detection.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "ArchiveWriter.h"
#include "StreamCompressor.h"
#include "VolumeTarget.h"
#include "base/ExitStatus.h"
#include "platform/Platform.h"
#include "run/Entry.h"
#include "support/ArchiveRoundTrip.h"
#include "support/ScriptedUi.h"
#include "support/TempFolder.h"
#include "LzTestStreams.h"

using namespace vokpack;

namespace {

using Files = NamedFiles;

// Writes the files as an archive, extracts it with the real extraction pass and checks
// every file; returns the exit code.
int roundTrip(const Files& files, WriterOptions options) {
  ScriptedUi ui;
  TempFolder dir;
  const int code = writeAndExtract(dir, files, options);
  expectExtracted(dir, files);
  return code;
}

// Machine code if the system has some, else code-like bytes with near calls and jumps.
Bytes x86Code(size_t size, unsigned seed) {
  for (const char* path : {"/usr/bin/bash", "/bin/bash", "/proc/self/exe"}) {
    std::ifstream in(path, std::ios::binary);
    Bytes b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (b.size() < size) continue;
    const size_t from = (seed * 0x9E3779B1u) % (b.size() - size + 1);
    return Bytes(b.begin() + from, b.begin() + from + size);
  }
  std::mt19937 random(seed);
  Bytes b(size);
  for (auto& x : b) x = uint8_t(random() % 64);
  for (size_t i = 0; i + 5 < size; i += 7 + random() % 20) {
    b[i] = random() % 3 ? 0xE8 : 0xE9;
    const uint32_t rel = uint32_t(int32_t(random() % 0x40000) - 0x20000);
    for (int k = 0; k < 4; k++) b[i + 1 + k] = uint8_t(rel >> (8 * k));
  }
  return b;
}

Bytes samples(size_t size, unsigned channels) {
  Bytes b(size);
  for (size_t i = 0; i < size; i++) b[i] = uint8_t(90 * std::sin(double(i / channels) / (5.0 + i % channels)) + 128);
  return b;
}

Bytes image(size_t rows, size_t rowBytes) {
  Bytes b(rows * rowBytes);
  for (size_t i = 0; i < b.size(); i++) b[i] = uint8_t((i % rowBytes) / 3 + (i / rowBytes) * 3 + (i % 3) * 40);
  return b;
}

Bytes prose(size_t size) {
  const std::string s = "When The Window Wraps, The Filter Takes Its Block From Both Ends. ";
  Bytes b;
  while (b.size() < size) b.insert(b.end(), s.begin(), s.end());
  b.resize(size);
  return b;
}

TEST(FilterRoundTrip, EveryFilterExtracts) {
  struct Case {
    const char* filter;
    Bytes data;
  } cases[] = {
      {"x86", x86Code(700000, 1)},       {"x86e8", x86Code(300000, 2)},   {"x86:vm", x86Code(300000, 3)},
      {"ia64", x86Code(300000, 4)},      {"delta:4", samples(300000, 4)}, {"delta:2:vm", samples(200000, 2)},
      {"rgb:1200", image(200, 1200)},    {"rgb:600:1", image(100, 600)},  {"audio:2", samples(300000, 2)},
      {"capitals", prose(200000)},
  };
  for (const Case& c : cases) {
    for (bool solid : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.filter << (solid ? " solid" : ""));
      WriterOptions options;
      options.level = 3;
      options.solid = solid;
      ASSERT_TRUE(parseFilterOption(c.filter, options.filters));
      const Files files = {{"a.bin", c.data}, {"b.bin", Bytes(c.data.begin(), c.data.begin() + c.data.size() / 3)}};
      EXPECT_EQ(roundTrip(files, options), 0);
    }
  }
}

// The compressor really writes the definitions: the stream differs from the unfiltered
// one and decodes to the input on its own.
TEST(FilterRoundTrip, FilteredStreamsCarryDefinitions) {
  const Bytes code = x86Code(400000, 9);
  StreamCompressor plain(3, PpmUse::kNever, PpmOptions());
  StreamCompressor filtered(3, PpmUse::kNever, PpmOptions());
  FilterOptions x86;
  ASSERT_TRUE(parseFilterOption("x86", x86));
  filtered.setFilters(x86);
  const Bytes a = plain.encode(code.data(), code.size(), false);
  const Bytes b = filtered.encode(code.data(), code.size(), false);
  EXPECT_NE(a, b);
  lztest::Harness h;
  EXPECT_TRUE(h.decode(b, int64_t(code.size())) == std::string(code.begin(), code.end()));
}

// The best level parses a filtered file as one stretch, in segments side by side (small
// ones here): each definition must still stand where its block starts, also where a
// match found apart crosses it, and the bytes must not depend on the threads.
TEST(FilterRoundTrip, SegmentsParsedApartKeepDefinitionsInPlace) {
  Bytes code = x86Code(400000, 30);
  code.insert(code.end(), code.begin(), code.begin() + 200000);  // matches across the cuts
  FilterOptions x86;
  ASSERT_TRUE(parseFilterOption("x86", x86));
  Bytes first;
  for (unsigned threads : {1u, 2u, 3u}) {
    StreamCompressor filtered(5, PpmUse::kNever, PpmOptions());
    filtered.setFilters(x86);
    filtered.setParallel(threads, 64 * 1024);
    const Bytes packed = filtered.encode(code.data(), code.size(), false);
    lztest::Harness h;
    EXPECT_TRUE(h.decode(packed, int64_t(code.size())) == std::string(code.begin(), code.end())) << threads;
    if (threads == 1)
      first = packed;
    else
      EXPECT_TRUE(packed == first) << threads << " threads";
  }
}

// Six megabytes of code in a solid set: the window wraps, so filtered blocks are taken
// from both ends of it, and the filters carry across the files.
TEST(FilterRoundTrip, SolidSetLongerThanTheWindow) {
  Files files;
  for (unsigned i = 0; i < 4; i++) files.push_back({"part" + std::to_string(i) + ".bin", x86Code(1500000 + i * 12345, 20 + i)});
  files.push_back({"notes.txt", prose(50000)});
  WriterOptions options;
  options.level = 1;
  options.solid = true;
  ASSERT_TRUE(parseFilterOption("auto", options.filters));
  EXPECT_EQ(roundTrip(files, options), 0);
}

}  // namespace
