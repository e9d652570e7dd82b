// The progress bar of the terminal: one line redrawn in place with a carriage return,
// "[##########          ]  45%". Drawn only when the output is a terminal; message lines
// and prompts hide it first and it comes back at the next update.
#pragma once

#include "ui/console/ConsoleIo.h"

class ProgressLine {
 public:
  explicit ProgressLine(ConsoleIo& io) : io_(io) {}

  // Shows percent (clamped to 0..100); redraws only when it changed or was hidden.
  void set(int percent);
  // Clears the line so that other text can take its place.
  void hide();
  // Draws the last percent again after hide, once progress has started.
  void restore();
  // Leaves the bar as the finished line and starts a fresh one; forgets the progress.
  void end();

 private:
  void draw();

  ConsoleIo& io_;
  int percent_ = -1;  // -1: no progress reported yet
  bool shown_ = false;
};
