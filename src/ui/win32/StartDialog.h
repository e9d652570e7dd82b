// "STARTDLG", the program's main window: text, destination, progress, Install and Cancel.
// The whole interactive run, extraction included, happens inside it.
#pragma once

// Runs the dialog modally with no owner; returns when it has closed.
void RunStartDialog();

// After a fatal error: shows the dialog in its "Close" state and returns when the user
// has closed it (at once when there is no dialog).
void FinishStartDialogAfterFatalError();
