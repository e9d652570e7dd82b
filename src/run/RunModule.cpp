// The entry's steps from start to exit. Kept apart from the passes so that programs
// which run a pass without a front end (the tests) do not need one.
#include <stdlib.h>

#include "crypt/KeyDerivation.h"
#include "fsys/Encoding.h"
#include "platform/Platform.h"
#include "run/Entry.h"
#include "run/ExitStatus.h"
#include "run/RunState.h"
#include "script/ScriptActions.h"
#include "script/ScriptRunner.h"
#include "script/SfxSettings.h"
#include "ui/FrontEnd.h"

void RunModule() {
  buildLeadByteTable();
  ScanCommandLine(plat::commandLine());
  ProcessState& process = Process();
  plat::moduleFileName(process.moduleFileName, sizeof process.moduleFileName);
  plat::setEnv("sfxname", process.moduleFileName);

  FrontEnd& frontEnd = CreateFrontEnd();
  setActiveUi(&frontEnd);
  frontEnd.initialize();
  frontEnd.runStartDialog();
  // The dialog is gone: Setup programs run without a window, and only after a run that
  // was neither cancelled nor troubled by errors.
  if (process.runState == kRunActive && process.errorMessageCount == 0)
    RunScript(nullptr, Comment().text, PhaseSetup);
  frontEnd.shutdown();
  if (SfxSettings().tempMode) RemoveTempFolder();

  secureWipe(process.runPassword, sizeof process.runPassword);
  WipeKeyCache();
  if (Comment().length > 0) free(Comment().text);
  if (ExitStatus().code == ExitOk && process.runState != kRunActive) SetCode(ExitUserBreak);
  process.runState = kRunClosing;
  plat::exitProcess(ExitStatus().code);
}
