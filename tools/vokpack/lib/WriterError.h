// The one error value of the writer library: what went wrong, and whether the cause
// was the request (a usage error) or the files (an input/output error).
#pragma once

#include <string>

namespace vokpack {

struct WriterError {
  enum Kind { kNone, kUsage, kIo };
  Kind kind = kNone;
  std::string message;

  explicit operator bool() const { return kind != kNone; }
  static WriterError usage(std::string text) { return WriterError{kUsage, std::move(text)}; }
  static WriterError io(std::string text) { return WriterError{kIo, std::move(text)}; }
};

}  // namespace vokpack
