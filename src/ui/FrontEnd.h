// What the entry needs from a front end beyond the prompts: setting up, the start dialog
// (modal: the whole interactive run, including extraction, happens inside), and tearing
// down. ui/win32 and ui/console each provide CreateFrontEnd.
#pragma once

#include "ui/UserInterface.h"

class FrontEnd : public UserInterface {
 public:
  // Icon, side picture, user-interface libraries, text overrides, comment viewers.
  virtual void initialize() = 0;
  // Runs the start dialog to its end.
  virtual void runStartDialog() = 0;
  // Frees what initialize set up.
  virtual void shutdown() = 0;
};

FrontEnd& CreateFrontEnd();
