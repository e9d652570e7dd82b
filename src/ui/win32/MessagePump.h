// Dispatching window messages from inside long operations.
#pragma once

#include <windows.h>

// Takes one waiting message and hands it to the start dialog's keyboard handling, or
// translates and dispatches it; false when none was waiting.
bool PumpOneWindowMessage();
