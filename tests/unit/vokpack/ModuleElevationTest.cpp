// Choosing the module variant for vokpack sfx --elevation, and refusing a module whose
// manifest asks for other rights than requested.
#include <gtest/gtest.h>

#include "ModuleElevation.h"

namespace {

using vokpack::Bytes;
using vokpack::Elevation;
using vokpack::ModuleLevel;

Bytes moduleWith(const std::string& level) {
  const std::string text = "MZ...<requestedExecutionLevel level=\"" + level + "\" uiAccess=\"false\"/>...";
  return Bytes(text.begin(), text.end());
}

TEST(ModuleElevation, TheManifestSaysWhichRightsAModuleAsksFor) {
  EXPECT_EQ(vokpack::moduleLevelOf(moduleWith("asInvoker")), ModuleLevel::kUser);
  EXPECT_EQ(vokpack::moduleLevelOf(moduleWith("requireAdministrator")), ModuleLevel::kAdmin);
  EXPECT_EQ(vokpack::moduleLevelOf(Bytes{'\x7f', 'E', 'L', 'F'}), ModuleLevel::kUnknown);

  EXPECT_FALSE(vokpack::checkElevation(moduleWith("asInvoker"), Elevation::kUser));
  EXPECT_FALSE(vokpack::checkElevation(moduleWith("requireAdministrator"), Elevation::kAdmin));
  const auto wrong = vokpack::checkElevation(moduleWith("asInvoker"), Elevation::kAdmin);
  ASSERT_TRUE(wrong);
  EXPECT_NE(wrong.message.find("vok-sfx-admin.exe"), std::string::npos);
  EXPECT_TRUE(vokpack::checkElevation(moduleWith("requireAdministrator"), Elevation::kUser));
  EXPECT_TRUE(vokpack::checkElevation(Bytes{'\x7f', 'E', 'L', 'F'}, Elevation::kUser));
}

TEST(ModuleElevation, TheVariantIsTakenFromBesideTheGivenModule) {
  struct Case {
    const char* given;
    Elevation wanted;
    const char* taken;
  };
  const Case cases[] = {
      {"build/bin/vok-sfx.exe", Elevation::kAdmin, "build/bin/vok-sfx-admin.exe"},
      {"build/bin/vok-sfx-admin.exe", Elevation::kUser, "build/bin/vok-sfx.exe"},
      {"vok-sfx.exe", Elevation::kAdmin, "vok-sfx-admin.exe"},
      {"build/bin/vok-sfx.exe", Elevation::kUser, "build/bin/vok-sfx.exe"},
      {"my/own-module.exe", Elevation::kAdmin, "my/own-module.exe"},  // checked, not renamed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    EXPECT_EQ(vokpack::moduleForElevation(c.given, c.wanted), c.taken);
  }
}

}  // namespace
