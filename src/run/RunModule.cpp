// The entry's steps from start to exit. Kept apart from the passes so that programs
// which run a pass without a front end (the tests) do not need one.
#include <stdlib.h>

#include "base/ExitStatus.h"
#include "base/RunState.h"
#include "crypt/KeyDerivation.h"
#include "fsys/Encoding.h"
#include "platform/Platform.h"
#include "run/Entry.h"
#include "run/StartSequence.h"
#include "script/ScriptActions.h"
#include "script/SfxSettings.h"
#include "script/StartPresenter.h"
#include "ui/FrontEnd.h"
#include "ui/MessageLog.h"

void RunModule() {
  plat::keepRunningPastSizeLimit();
  buildLeadByteTable();
  ScanCommandLine(plat::commandLine());
  // Opened before the destination becomes the current folder, so a relative name means
  // what it meant where the program was started.
  if (OpenMessageLog(SfxSettings().logFile)) RegisterFatalExitNote(LogExitCode);
  ProcessState& process = Process();
  plat::moduleFileName(process.moduleFileName, sizeof process.moduleFileName);
  plat::setEnv("sfxname", process.moduleFileName);

  FrontEnd& frontEnd = CreateFrontEnd();
  setActiveUi(&frontEnd);
  frontEnd.initialize();
  StartSequence sequence;
  CreateStartPresenter().present(sequence);
  sequence.runSetupPhase();
  frontEnd.shutdown();
  if (SfxSettings().tempMode) RemoveTempFolder();

  secureWipe(process.runPassword, sizeof process.runPassword);
  WipeKeyCache();
  if (Comment().length > 0) free(Comment().text);
  const int32_t code = sequence.exitCode();
  process.runState = kRunClosing;
  LogExitCode(code);
  plat::exitProcess(code);
}
