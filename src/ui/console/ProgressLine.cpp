// Carriage-return redraw of the one-line progress bar.
#include "ui/console/ProgressLine.h"

#include <stdio.h>

namespace {

constexpr int kBarWidth = 40;

}  // namespace

void ProgressLine::set(int percent) {
  if (percent < 0) percent = 0;
  if (percent > 100) percent = 100;
  if (percent == percent_ && shown_) return;
  percent_ = percent;
  draw();
}

void ProgressLine::hide() {
  if (!shown_) return;
  io_.writeRaw("\r\033[K");
  shown_ = false;
}

void ProgressLine::restore() {
  if (percent_ >= 0 && !shown_) draw();
}

void ProgressLine::end() {
  if (shown_) io_.writeRaw("\n");
  shown_ = false;
  percent_ = -1;
}

void ProgressLine::draw() {
  if (!io_.outputIsTerminal()) return;
  char line[kBarWidth + 16];
  int filled = percent_ * kBarWidth / 100;
  int pos = 0;
  line[pos++] = '\r';
  line[pos++] = '[';
  for (int i = 0; i < kBarWidth; i++) line[pos++] = i < filled ? '#' : ' ';
  snprintf(line + pos, sizeof line - pos, "] %3d%%", percent_);
  io_.writeRaw(line);
  shown_ = true;
}
