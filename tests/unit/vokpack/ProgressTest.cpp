// Progress of a build: every compressed byte is counted once, whatever codes it, and the
// line shows bytes, speed and time left.
#include <gtest/gtest.h>

#include <string>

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
  struct Case {
    int level;
    bool solid;
    FilterOptions::Kind filter;
  };
  for (const Case& c : {Case{1, false, FilterOptions::Kind::None}, Case{5, false, FilterOptions::Kind::None},
                        Case{5, true, FilterOptions::Kind::None}, Case{3, false, FilterOptions::Kind::X86}}) {
    WriterOptions options;
    options.level = c.level;
    options.solid = c.solid;
    options.filters.kind = c.filter;
    ArchiveWriter writer(options);
    for (size_t i = 0; i < std::size(files); i++) writer.add(memoryFile("f" + std::to_string(i), files[i], {}));
    Progress progress;
    writer.setProgress(&progress);
    MemoryVolumes out;
    EXPECT_FALSE(writer.write(out));
    EXPECT_EQ(progress.done(), total) << "level " << c.level << (c.solid ? " solid" : "");
  }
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
