// The order of a run, written once for every front end: the opening (comment pass, the
// script's prescan and dialog phases, the start text, the licence, the temporary-folder
// phase), the installation with its summary, Cancel, and after the start window has gone
// the Setup phase and the exit code. Front ends present the steps (script/StartPresenter.h).
#pragma once

#include "base/Types.h"
#include "script/StartPresenter.h"

class StartSequence final : public StartSteps {
 public:
  StartNext open(StartPresenter& presenter) override;
  const char* loadLicense(ScriptHost& licenseDialog) override;
  void install(StartPresenter& presenter, const char* destination) override;
  void finish(StartPresenter& presenter) override;
  bool cancel(bool installing) override;
  bool hasComment() override;

  // After the start window has closed: the Setup programs run without a window, and only
  // after a run that was neither cancelled nor troubled by errors.
  void runSetupPhase();
  // The code the process ends with: a run cancelled with nothing else recorded is a user
  // break.
  int32_t exitCode();

 private:
  bool acceptLicense(StartPresenter& presenter);
};
