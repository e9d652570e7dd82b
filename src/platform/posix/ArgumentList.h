// The argument vector of a program started without a shell: a command text split the way
// a command line is read, blanks separating, double quotes grouping. Shared by the
// program starter and the shortcut writer of the POSIX backend.
#pragma once

#include <stddef.h>

namespace plat {
namespace posix {

class ArgumentList {
 public:
  ArgumentList() = default;
  ~ArgumentList();
  ArgumentList(const ArgumentList&) = delete;
  ArgumentList& operator=(const ArgumentList&) = delete;

  // argv[0] is program; the words of parameters follow. False when memory is short.
  bool build(const char* program, const char* parameters);
  // Adds one word as it is.
  bool push(const char* word);
  // Null-terminated, for posix_spawn.
  char* const* argv() const { return argv_; }
  size_t count() const { return count_; }

 private:
  bool add(const char* text, size_t length);

  char** argv_ = nullptr;
  size_t count_ = 0;
  size_t capacity_ = 0;
};

}  // namespace posix
}  // namespace plat
