// Next-volume names, which must be the ones the reader computes.
#include <gtest/gtest.h>

#include "VolumeNaming.h"
#include "VolumeTarget.h"

using namespace vokpack;

TEST(VolumeNaming, AdvanceVolumeNameCases) {
  struct Case {
    const char* name;
    bool oldNaming;
    const char* next;
  };
  const Case cases[] = {
      {"name.part1.vok", false, "name.part2.vok"},
      {"name.part9.vok", false, "name.part10.vok"},
      {"name.part99.vok", false, "name.part100.vok"},
      {"name.part09.vok", false, "name.part10.vok"},
      {"setup.part1.exe", false, "setup.part2.vok"},
      {"d1/setup.exe", false, "d2/setup.vok"},  // only the folder has a digit
      {"x.p2a3.vok", false, "x.p3a3.vok"},      // the earlier run between the same dots
      {"v2/x.part7.vok", false, "v2/x.part8.vok"},
      {"name.vok", true, "name.v00"},
      {"name.v00", true, "name.v01"},
      {"name.v09", true, "name.v10"},
      {"name.v99", true, "name.w00"},
      {"name.999", true, "name.A00"},
      {"setup.exe", true, "setup.v00"},
      {"SETUP.SFX", true, "SETUP.v00"},
      {"setup", true, "setup.v00"},
      {"setup.", true, "setup.v00"},
      {"dir.d/setup", true, "dir.d/setup.v00"},
      {"dir\\a.b\\setup.exe", true, "dir\\a.b\\setup.v00"},
      {"name.r5", true, "name.r00"},
  };
  for (const Case& c : cases) {
    std::string name = c.name;
    EXPECT_TRUE(AdvanceVolumeName(name, c.oldNaming)) << c.name;
    EXPECT_EQ(name, c.next) << c.name;
  }
}

TEST(VolumeNaming, NewNamingWithoutDigitsReportsIt) {
  std::string name = "setup.exe";
  EXPECT_FALSE(AdvanceVolumeName(name, false));
  EXPECT_EQ(name, "setup.vok");
}

TEST(VolumeNaming, FirstNewNamingVolumeTakesPartOne) {
  EXPECT_EQ(firstNewNamingVolume("out/name.vok"), "out/name.part1.vok");
  EXPECT_EQ(firstNewNamingVolume("a.b/name"), "a.b/name.part1.vok");
}

TEST(VolumeNaming, VolumeNamesFollowTheReader) {
  std::vector<std::string> names;
  ASSERT_FALSE(volumeNames("setup.exe", true, 3, names));
  EXPECT_EQ(names, (std::vector<std::string>{"setup.exe", "setup.v00", "setup.v01"}));
  ASSERT_FALSE(volumeNames("a.part9.vok", false, 3, names));
  EXPECT_EQ(names, (std::vector<std::string>{"a.part9.vok", "a.part10.vok", "a.part11.vok"}));
}

TEST(VolumeNaming, NewNamingRefusesNamesItCannotCountWith) {
  std::vector<std::string> names;
  EXPECT_EQ(volumeNames("setup.exe", false, 2, names).kind, WriterError::kUsage);
  // The reader would look for the next volume in folder d2.
  EXPECT_EQ(volumeNames("d1/setup.exe", false, 2, names).kind, WriterError::kUsage);
  EXPECT_FALSE(volumeNames("d1/setup.exe", false, 1, names));
}
