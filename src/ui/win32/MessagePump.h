// Dispatching window messages from inside long operations.
#pragma once

#include <windows.h>

// Takes, translates and dispatches one waiting message; false when none was waiting.
bool PumpOneWindowMessage();
