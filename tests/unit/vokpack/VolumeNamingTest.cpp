// Volume sets as the writer names them, which must be the names the reader looks for.
#include <gtest/gtest.h>

#include "VolumeNaming.h"
#include "VolumeTarget.h"

using namespace vokpack;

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
  // A digit of the folder part is no volume number.
  EXPECT_EQ(volumeNames("d1/setup.exe", false, 2, names).kind, WriterError::kUsage);
  EXPECT_FALSE(volumeNames("d1/setup.exe", false, 1, names));
}
