// The progress line of a long build on a terminal: bytes done of the total, speed and
// time left, rewritten in place twice a second by a thread of its own until stopped, then
// cleared so that the summary line stands alone.
#pragma once

#include <stdint.h>
#include <stdio.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "Progress.h"

namespace vokpack {

// "12.5 of 32.0 MB, 3.1 MB/s, 0:07 left" (no estimate in the first second).
std::string progressText(uint64_t done, uint64_t total, double seconds);

class ProgressLine {
 public:
  ProgressLine(const Progress& progress, uint64_t total, FILE* out);
  ~ProgressLine();  // stops the line

 private:
  void run();

  const Progress& progress_;
  uint64_t total_;
  FILE* out_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace vokpack
