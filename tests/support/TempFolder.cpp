#include "TempFolder.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include <gtest/gtest.h>

#include "platform/Platform.h"

#ifdef _WIN32
#include <process.h>
#define VOK_PID _getpid()
#else
#include <unistd.h>
#define VOK_PID getpid()
#endif

namespace fs = std::filesystem;

namespace {

#ifdef _WIN32
const char kSeparator = '\\';
#else
const char kSeparator = '/';
#endif

std::string uniqueLeaf() {
  static std::atomic<int> counter{0};
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::ostringstream leaf;
  leaf << "vok-" << VOK_PID << "-" << counter++ << "-"
       << std::chrono::steady_clock::now().time_since_epoch().count() % 1000000;
  if (info != nullptr) leaf << "-" << info->name();
  std::string s = leaf.str();
  for (char& c : s)
    if (c == '/' || c == '\\') c = '_';
  return s;
}

}  // namespace

TempFolder::TempFolder() {
  fs::path base = fs::temp_directory_path();
  fs::path folder = base / uniqueLeaf();
  fs::create_directories(folder);
  path_ = folder.string();
}

TempFolder::~TempFolder() {
  std::error_code ec, ignored;
  // Read-only files and folders must become writable before they can be removed. Links
  // are left as they are: changing one would change what it points at, maybe outside.
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
  for (fs::recursive_directory_iterator it(path_, ec), end; !ec && it != end; it.increment(ec))
    if (!it->is_symlink(ignored))
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(path_, ignored);
}

std::string TempFolder::name(const std::string& relative) const {
  return path_ + kSeparator + relative;
}

void TempFolder::writeFile(const std::string& relative, const std::string& contents) const {
  std::ofstream out(name(relative), std::ios::binary);
  out << contents;
}

std::string TempFolder::readFile(const std::string& relative) const {
  std::ifstream in(name(relative), std::ios::binary);
  if (!in) return "<missing>";
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool TempFolder::exists(const std::string& relative) const {
  std::error_code ec;
  return fs::exists(name(relative), ec);
}

FolderGuard::FolderGuard() {
  char here[4096];
  saved_ = plat::currentDirectory(here, sizeof here);
  if (saved_) previous_ = here;
}

FolderGuard::FolderGuard(const std::string& folder) : FolderGuard() {
  entered_ = plat::setCurrentDirectory(folder.c_str());
}

FolderGuard::~FolderGuard() {
  if (saved_) {
    EXPECT_TRUE(plat::setCurrentDirectory(previous_.c_str())) << previous_;
  }
}
