// MatchEntry selects entries with the masks of the run.
#include <gtest/gtest.h>

#include <stdio.h>

#include "archive/BlockFormat.h"
#include "extract/Extractor.h"

namespace {

TEST(MatchEntry, StarSelectsAllButReservedNames) {
  ExtractOptions options;
  options.fileMasks.AddName("*", nullptr);
  struct Case {
    const char* name;
    int expected;
  } cases[] = {{"readme.txt", 1}, {"dir\\readme", 1}, {"dir\\__VOK_a.txt", 0}, {"__vok_x", 0}};
  for (const Case& c : cases) {
    FileHeader h;
    snprintf(h.name, sizeof h.name, "%s", c.name);
    bool exact = true;
    EXPECT_EQ(MatchEntry(options, h, &exact), c.expected) << c.name;
    if (c.expected) {
      EXPECT_FALSE(exact) << c.name;
    }
  }
}

TEST(MatchEntry, MaskEqualButForCaseIsExact) {
  ExtractOptions options;
  options.fileMasks.AddName("other.txt", nullptr);
  options.fileMasks.AddName("README.TXT", nullptr);
  FileHeader h;
  snprintf(h.name, sizeof h.name, "readme.txt");
  bool exact = false;
  EXPECT_EQ(MatchEntry(options, h, &exact), 2);
  EXPECT_TRUE(exact);
}

}  // namespace
