// The Windows module started with /s and a message log (/log=FILE): a run that never
// waits for a person. No window is made and no message box shown; every message, each
// question it could not ask and the outcome go to the log. /s alone keeps the dialog's
// behaviour: it appears, with the errors and a summary box, when something went wrong.
#pragma once

#include "script/StartPresenter.h"
#include "ui/UserInterface.h"

// True from the start of the run when /s came with a log that could be created.
bool UnattendedRun();
// The prompts, answered without asking, and the start window, which is never made.
UserInterface& UnattendedUi();
StartPresenter& UnattendedPresenter();
