// Process-wide run state: what the user asked for, what the run has shown, and the
// module's own name and switches.
#pragma once

#include "base/Types.h"

enum RunState : int32_t { kRunActive = 0, kRunCancelled = 1, kRunClosing = 2 };

struct ProcessState {
  RunState runState = kRunActive;
  int32_t errorMessageCount = 0;
  char moduleFileName[kNameSize] = {};
  char commandTail[kNameSize] = {};
  char runPassword[kPasswordSize] = {};
};

// The one instance, alive from start to exit.
ProcessState& Process();
