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

// Names at the buffer's end, as an archive path of 1023 bytes gives them: every step of
// the naming stays inside the buffer, and a name that has no room to grow comes back
// empty, which ends the set, instead of a cut name that may be the volume just read.
TEST(AdvanceVolumeName, ANameWithoutRoomToGrowComesBackEmpty) {
  struct Case {
    const char* tail;  // the end of a name of kNameSize - 1 bytes
    bool oldNaming;
    const char* grown;  // the end of the next name, or "" when there is no room
  };
  const Case cases[] = {
      {"x.", true, ""},           // ".vok" would not fit
      {"x.", false, ""},
      {"x", true, ""},            // no extension: ".vok" would not fit
      {"x.v", true, ""},          // ".v00" would not fit
      {"x.v0", true, ""},
      {"x.exe", true, "x.v00"},   // "vok" fits where "exe" was
      {"x.v41", true, "x.v42"},
      {"x.part9.vok", false, ""},  // "part10" would not fit
      {"x.part8.vok", false, "x.part9.vok"},
      {"x.exe", false, ""},       // no number: ".part2" would not fit
  };
  for (const Case& c : cases) {
    struct {
      char name[kNameSize];
      char guard[16];
    } buffer;
    memset(buffer.guard, 0x5A, sizeof buffer.guard);
    const size_t tail = strlen(c.tail);
    memset(buffer.name, 'n', kNameSize - 1 - tail);
    memcpy(buffer.name + kNameSize - 1 - tail, c.tail, tail + 1);
    AdvanceVolumeName(buffer.name, c.oldNaming);
    const size_t length = strnlen(buffer.name, kNameSize);
    ASSERT_LT(length, static_cast<size_t>(kNameSize)) << c.tail;
    if (c.grown[0] == 0) {
      EXPECT_EQ(length, 0u) << c.tail;
    } else {
      const size_t grown = strlen(c.grown);
      ASSERT_GE(length, grown) << c.tail;
      EXPECT_STREQ(buffer.name + length - grown, c.grown) << c.tail;
    }
    for (char g : buffer.guard) ASSERT_EQ(g, 0x5A) << "written past the name: " << c.tail;
  }
}

}  // namespace
