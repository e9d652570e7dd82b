// The name of the next volume, which the reader looks for and the writer gives.
#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>

#include "archive/ArchiveFormat.h"
#include "base/Types.h"

namespace {

TEST(AdvanceVolumeName, CountsInTheNameOrTheExtension) {
  struct Case {
    const char* from;
    bool oldNaming;
    const char* to;
    bool counted;
  };
  const Case cases[] = {
      {"name.part1.vok", false, "name.part2.vok", true},
      {"name.part9.vok", false, "name.part10.vok", true},
      {"name.part99.vok", false, "name.part100.vok", true},
      {"name.part09.vok", false, "name.part10.vok", true},
      {"setup.part1.exe", false, "setup.part2.vok", true},
      // Digits of the folder part never count: the next volume lies beside the first.
      {"d1\\setup.exe", false, "d1\\setup.part2.vok", false},
      {"d1/setup.exe", false, "d1/setup.part2.vok", false},
      {"d1/v2/set.part3.vok", false, "d1/v2/set.part4.vok", true},
      {"x.p2a3.vok", false, "x.p3a3.vok", true},  // the earlier run between the same dots
      {"v2/x.part7.vok", false, "v2/x.part8.vok", true},
      {"setup.exe", false, "setup.part2.vok", false},  // no number: the second of a set
      {"name.vok", true, "name.v00", true},
      {"name.v00", true, "name.v01", true},
      {"name.v09", true, "name.v10", true},
      {"name.v99", true, "name.w00", true},
      {"name.999", true, "name.A00", true},
      {"name.r5", true, "name.r00", true},
      {"setup.exe", true, "setup.v00", true},
      {"SETUP.SFX", true, "SETUP.v00", true},
      {"setup", true, "setup.v00", true},
      {"setup.", true, "setup.v00", true},
      {"dir.d/setup", true, "dir.d/setup.v00", true},
      {"dir\\a.b\\setup.exe", true, "dir\\a.b\\setup.v00", true},
  };
  for (const Case& c : cases) {
    char name[kNameSize];
    snprintf(name, sizeof name, "%s", c.from);
    EXPECT_EQ(AdvanceVolumeName(name, c.oldNaming), c.counted) << c.from;
    EXPECT_STREQ(name, c.to) << c.from;
  }
}

TEST(AdvanceVolumeName, NeverWritesPastTheNameBuffer) {
  char name[kNameSize];
  memset(name, '9', kNameSize - 1);
  name[kNameSize - 1] = 0;
  name[0] = 'a';
  name[1] = '.';
  AdvanceVolumeName(name, false);
  EXPECT_LT(strlen(name), static_cast<size_t>(kNameSize));
}

}  // namespace
