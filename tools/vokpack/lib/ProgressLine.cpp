#include "ProgressLine.h"

#include <algorithm>
#include <chrono>

namespace vokpack {

std::string progressText(uint64_t done, uint64_t total, double seconds) {
  done = std::min(done, total);
  const double mb = 1024.0 * 1024.0;
  char text[128];
  int n = snprintf(text, sizeof text, "%.1f of %.1f MB", double(done) / mb, double(total) / mb);
  if (seconds >= 1.0 && done > 0) {
    const double speed = double(done) / seconds;
    const unsigned left = unsigned(double(total - done) / speed + 0.5);
    snprintf(text + n, sizeof text - size_t(n), ", %.1f MB/s, %u:%02u left", speed / mb, left / 60, left % 60);
  }
  return text;
}

ProgressLine::ProgressLine(const Progress& progress, uint64_t total, FILE* out)
    : progress_(progress), total_(total), out_(out), thread_([this] { run(); }) {}

ProgressLine::~ProgressLine() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void ProgressLine::run() {
  const auto start = std::chrono::steady_clock::now();
  size_t shown = 0;
  std::unique_lock<std::mutex> lock(mutex_);
  while (!wake_.wait_for(lock, std::chrono::milliseconds(500), [this] { return stop_; })) {
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::string text = "vokpack: " + progressText(progress_.done(), total_, seconds);
    // Pad over a longer line shown before.
    fprintf(out_, "\r%-*s", int(std::max(shown, text.size())), text.c_str());
    fflush(out_);
    shown = text.size();
  }
  if (shown) {
    fprintf(out_, "\r%*s\r", int(shown), "");
    fflush(out_);
  }
}

}  // namespace vokpack
