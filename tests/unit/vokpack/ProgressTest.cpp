// Progress of a build: every compressed byte is counted once, whatever codes it, and the
// line shows bytes, speed and time left.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "ArchiveWriter.h"
#include "ProgressLine.h"
#include "VolumeTarget.h"

using namespace vokpack;

namespace {

Bytes prose(size_t size) {
  std::string s;
  while (s.size() < size) s += "every byte of a file is counted once, " + std::to_string(s.size() % 9973) + "; ";
  s.resize(size);
  return Bytes(s.begin(), s.end());
}

Bytes noise(size_t size, uint32_t seed) {
  Bytes b(size);
  for (uint8_t& x : b) x = uint8_t((seed = seed * 1103515245u + 12345u) >> 24);
  return b;
}

TEST(Progress, EveryCompressedByteIsCountedOnce) {
  // Text goes to PPM at the best level, noise to LZ; x86 filtering codes through LZ too.
  const Bytes files[] = {prose(700000), noise(300000, 3), Bytes(), prose(1000)};
  uint64_t total = 0;
  for (const Bytes& f : files) total += f.size();
  // More jobs than files and short segments: workers parse segments of one stream side by side and
  // count as they go, also into the shares of a file coded every way.
  struct Case {
    int level;
    bool solid;
    FilterOptions::Kind filter;
    unsigned jobs;
    size_t segment;
  };
  for (const Case& c : {Case{1, false, FilterOptions::Kind::None, 1, 0}, Case{5, false, FilterOptions::Kind::None, 1, 0},
                        Case{5, true, FilterOptions::Kind::None, 1, 0}, Case{3, false, FilterOptions::Kind::X86, 1, 0},
                        Case{5, false, FilterOptions::Kind::None, 5, 64 * 1024},
                        Case{5, true, FilterOptions::Kind::None, 3, 64 * 1024}}) {
    WriterOptions options;
    options.level = c.level;
    options.solid = c.solid;
    options.filters.kind = c.filter;
    options.jobs = c.jobs;
    options.lzSegment = c.segment;
    ArchiveWriter writer(options);
    for (size_t i = 0; i < std::size(files); i++) writer.add(memoryFile("f" + std::to_string(i), files[i], {}));
    Progress progress;
    writer.setProgress(&progress);
    MemoryVolumes out;
    EXPECT_FALSE(writer.write(out));
    EXPECT_EQ(progress.done(), total) << "level " << c.level << (c.solid ? " solid" : "") << " jobs " << c.jobs;
  }
}

TEST(Progress, ASharedCountAddedFromSeveralThreadsPassesEachByteOnce) {
  // Three ways of coding the same bytes, their parts added by four threads at once: the
  // parent sees a third of the sum, never a step twice or none.
  Progress parent;
  Progress share(&parent, 3);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; t++)
    threads.emplace_back([&share] {
      for (int i = 0; i < 30000; i++) share.add(1 + i % 3);
    });
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(share.done(), 4u * 60000u);
  EXPECT_EQ(parent.done(), 4u * 20000u);
  EXPECT_EQ(share.passed(), parent.done());
}

TEST(Progress, LineShowsBytesSpeedAndTimeLeft) {
  const uint64_t mb = 1024 * 1024;
  struct Case {
    uint64_t done, total;
    double seconds;
    const char* text;
  };
  for (const Case& c : {Case{0, 32 * mb, 0.5, "0.0 of 32.0 MB"},
                        Case{4 * mb, 32 * mb, 0.9, "4.0 of 32.0 MB"},  // too early to tell the speed
                        Case{8 * mb, 32 * mb, 4.0, "8.0 of 32.0 MB, 2.0 MB/s, 0:12 left"},
                        Case{mb, 200 * mb, 2.0, "1.0 of 200.0 MB, 0.5 MB/s, 6:38 left"},
                        Case{40 * mb, 32 * mb, 10.0, "32.0 of 32.0 MB, 3.2 MB/s, 0:00 left"}})
    EXPECT_EQ(progressText(c.done, c.total, c.seconds), c.text);
}

}  // namespace
