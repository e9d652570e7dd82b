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
  Progress() = default;
  // Counts work that codes the same bytes `ways` times: the parent sees each byte once.
  Progress(Progress* parent, unsigned ways) : parent_(parent), ways_(ways) {}

  // Any thread may add, also to a share: the workers of one coder add side by side.
  void add(uint64_t bytes) {
    const uint64_t done = done_.fetch_add(bytes, std::memory_order_relaxed) + bytes;
    if (!parent_) return;
    // Whoever moves passed_ up passes that step on, so each step reaches the parent once.
    const uint64_t share = done / ways_;
    uint64_t passed = passed_.load(std::memory_order_relaxed);
    while (passed < share && !passed_.compare_exchange_weak(passed, share, std::memory_order_relaxed)) {
    }
    if (passed < share) parent_->add(share - passed);
  }
  uint64_t done() const { return done_.load(std::memory_order_relaxed); }
  // What a share passed on to its parent so far.
  uint64_t passed() const { return passed_.load(std::memory_order_relaxed); }

 private:
  std::atomic<uint64_t> done_{0};
  Progress* parent_ = nullptr;
  unsigned ways_ = 1;
  std::atomic<uint64_t> passed_{0};
};

}  // namespace vokpack
