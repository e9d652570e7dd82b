// The dialogs' call points into the installer script. The interpreter is not part of the
// module yet: a run with a comment behaves as one whose script holds no commands.
#include "ui/win32/ScriptPhases.h"

#include "run/Entry.h"

void RunDialogScriptPhase(HWND window, DialogScriptPhase phase) {
  if (Comment().length <= 0) return;
  (void)window;
  (void)phase;
}

void RemoveTempFolderAfterFatalError() {
  // The temporary folder is made by the script's TempMode action, which joins here.
}
