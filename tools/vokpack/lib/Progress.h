// How far compression has come: bytes of file data compressed so far, added by every
// worker as it goes and read by whoever shows the progress.
#pragma once

#include <stdint.h>

#include <atomic>

namespace vokpack {

// Coders add what they did in steps of about this many bytes.
constexpr uint32_t kProgressStep = 256 * 1024;

class Progress {
 public:
  void add(uint64_t bytes) { done_.fetch_add(bytes, std::memory_order_relaxed); }
  uint64_t done() const { return done_.load(std::memory_order_relaxed); }

 private:
  std::atomic<uint64_t> done_{0};
};

}  // namespace vokpack
