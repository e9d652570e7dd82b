// The progress bar over a whole extraction: archives and volume sets written by vokpack
// with small volumes, extracted with a scripted front end that records every percentage.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "base/ExitStatus.h"
#include "base/RunState.h"
#include "support/ArchiveRoundTrip.h"
#include "support/ScriptedUi.h"
#include "support/TempFolder.h"
#include "support/TestBytes.h"

namespace {

using vokpack::Bytes;
using vokpack::WriterOptions;
namespace fs = std::filesystem;

NamedFiles someFiles() {
  return {{"a.bin", randomBytes(30000, 1)}, {"b.bin", randomBytes(20000, 2)}, {"c.txt", Bytes(5000, 'c')}};
}

class ExtractionProgressTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetExitStatus();
    Process().runState = kRunActive;
  }
  ScriptedUi ui;
  TempFolder dir;
};

// One progress over the whole set: it never goes back, moves along and ends at 100.
TEST_F(ExtractionProgressTest, AVolumeSetPresentInFullShowsOneProgressOverAllVolumes) {
  struct Case {
    const char* name;
    uint64_t volumeSize;
    int level;
    bool newNaming;
  };
  const Case cases[] = {
      {"one archive, stored", 0, 0, true},
      {"4 KB volumes, stored, new naming", 4096, 0, true},
      {"4 KB volumes, compressed, old naming", 4096, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder here;
    WriterOptions options;
    options.volumeSize = c.volumeSize;
    options.level = c.level;
    options.newNaming = c.newNaming;
    ui.progress.clear();
    unsigned volumes = 0;
    ASSERT_EQ(extractInto(here, writeArchive(here, someFiles(), options, &volumes)), 0);
    expectExtracted(here, someFiles());
    if (c.volumeSize != 0) {
      EXPECT_GE(volumes, 10u);
    }
    ASSERT_FALSE(ui.progress.empty());
    EXPECT_TRUE(std::is_sorted(ui.progress.begin(), ui.progress.end()))
        << ::testing::PrintToString(ui.progress);
    EXPECT_GE(std::set<int>(ui.progress.begin(), ui.progress.end()).size(), 3u)
        << ::testing::PrintToString(ui.progress);
    EXPECT_EQ(ui.progress.back(), 100);
  }
}

// A set whose later volumes are not there at the start cannot be measured: progress goes
// volume by volume, restarting with each, and still ends at 100 with the last volume.
TEST_F(ExtractionProgressTest, AVolumeSetNotPresentInFullGoesVolumeByVolume) {
  WriterOptions options;
  options.volumeSize = 4096;
  unsigned volumes = 0;
  const std::string first = writeArchive(dir, someFiles(), options, &volumes);
  const std::string last = dir.name("set.part" + std::to_string(volumes) + ".vok");
  fs::create_directories(dir.name("later"));
  const std::string moved = dir.name("later/set.part" + std::to_string(volumes) + ".vok");
  fs::rename(last, moved);
  ui.nextVolumes = {moved};
  ASSERT_EQ(extractInto(dir, first), 0);
  expectExtracted(dir, someFiles());
  EXPECT_EQ(ui.volumePrompts.size(), 1u);
  EXPECT_FALSE(std::is_sorted(ui.progress.begin(), ui.progress.end()));
  EXPECT_EQ(ui.progress.back(), 100);
}

}  // namespace
