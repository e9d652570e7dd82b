// "STARTDLG", the program's main window: text, destination, progress, Install and Cancel.
// It is the Windows front end's StartPresenter (CreateStartPresenter); the whole
// interactive run, extraction included, happens inside it.
#pragma once

// After a fatal error: shows the dialog in its "Close" state and returns when the user
// has closed it (at once when there is no dialog).
void FinishStartDialogAfterFatalError();
