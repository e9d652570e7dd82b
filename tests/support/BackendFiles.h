// Fixture files made through the platform backend itself, for the tests of the backend.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/Platform.h"

// A file named name (narrow) holding contents; fails the test when any call fails.
inline void makeBackendFile(const std::string& name, const std::string& contents = "data") {
  plat::FileHandle h = plat::createAlways(name.c_str(), nullptr);
  ASSERT_NE(h, plat::kInvalidFile) << name;
  uint32_t written = 0;
  ASSERT_TRUE(plat::writeFile(h, contents.data(), uint32_t(contents.size()), &written));
  EXPECT_EQ(written, contents.size());
  ASSERT_TRUE(plat::closeFile(h));
}
