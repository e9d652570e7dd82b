// Measuring a volume set from the volume files next to its first one.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "archive/VolumeSet.h"
#include "support/ArchiveRoundTrip.h"
#include "support/ScriptedUi.h"
#include "support/TempFolder.h"
#include "support/TestBytes.h"

namespace {

namespace fs = std::filesystem;

TEST(VolumeSet, KnownOnlyWhenEveryVolumeUpToTheLastIsThere) {
  struct Case {
    const char* name;
    bool newNaming;
    int removed;      // volume number taken away (1 = the first), 0: none
    bool damageLast;  // the last volume's final byte changed
    bool known;
  };
  const Case cases[] = {
      {"all there, new naming", true, 0, false, true},
      {"all there, old naming", false, 0, false, true},
      {"the last one missing", true, -1, false, false},
      {"one in the middle missing", true, 2, false, false},
      {"the last one's end block damaged", true, 0, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedUi ui;
    TempFolder dir;
    vokpack::WriterOptions options;
    options.volumeSize = 2048;
    options.newNaming = c.newNaming;
    unsigned volumes = 0;
    const std::string first =
        writeArchive(dir, {{"a.bin", randomBytes(9000, 3)}, {"b.bin", randomBytes(3000, 4)}}, options, &volumes);
    ASSERT_GE(volumes, 5u);
    ASSERT_LT(volumes, 10u);  // the names below sort by their text
    std::vector<std::string> names;
    uintmax_t total = 0;
    for (const auto& e : fs::directory_iterator(dir.name(""))) {
      names.push_back(e.path().string());
      total += e.file_size();
    }
    ASSERT_EQ(names.size(), volumes);
    std::sort(names.begin(), names.end());
    if (!c.newNaming) std::rotate(names.begin(), names.end() - 1, names.end());  // test.vok first
    if (c.removed != 0) fs::remove(names[c.removed < 0 ? names.size() - 1 : c.removed - 1]);
    if (c.damageLast) {
      std::fstream last(names.back(), std::ios::in | std::ios::out | std::ios::binary);
      last.seekp(-1, std::ios::end);
      last.put('\x55');
    }
    const VolumeSetSize set = MeasureVolumeSet(first.c_str(), c.newNaming);
    EXPECT_EQ(set.known, c.known);
    EXPECT_EQ(set.bytes, c.known ? static_cast<int64_t>(total) : 0);
  }
}

}  // namespace
