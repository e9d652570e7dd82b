// Ctrl+C on the terminal does what the start dialog's Cancel button does. The signal
// handler only raises a flag; the front end turns it into a RunState change where the
// dialog's button handler would run: in pumpOneMessage during extraction, and as a
// cancelled answer in a prompt that was waiting for input.
#pragma once

// Installs the handler. It resets itself, so a second Ctrl+C ends the process at once
// (for a run that stopped polling).
void InstallBreakHandler();
// Restores the default action and forgets a pending break.
void RemoveBreakHandler();
// True once Ctrl+C was pressed since InstallBreakHandler.
bool BreakRequested();
// Raises the flag as the handler does (tests).
void RequestBreak();
