// What the entry needs from a front end beyond the prompts: setting up and tearing down.
// The start window is the front end's StartPresenter (script/StartPresenter.h). ui/win32
// and ui/console each provide CreateFrontEnd.
#pragma once

#include "ui/UserInterface.h"

class FrontEnd : public UserInterface {
 public:
  // Icon, side picture, user-interface libraries, text overrides, comment viewers.
  virtual void initialize() = 0;
  // Frees what initialize set up.
  virtual void shutdown() = 0;
};

FrontEnd& CreateFrontEnd();
