// The terminal front end: set-up, tear-down and the fatal end; one instance serves as
// both the front end and the start window's presenter.
#include "ui/console/ConsoleFrontEnd.h"

#include "base/RunState.h"
#include "platform/Platform.h"
#include "script/ScriptActions.h"
#include "script/SfxSettings.h"
#include "ui/TextOverrides.h"
#include "ui/console/ConsoleUsage.h"

namespace {

ConsoleFrontEnd& theFrontEnd() {
  static ConsoleFrontEnd frontEnd;
  return frontEnd;
}

}  // namespace

void ConsoleFrontEnd::initialize() {
  if (ShowUsageIfAsked(Process().commandTail)) plat::exitProcess(0);
  io_.openStandard();
  LoadTextOverrides(Process().moduleFileName);
  setActiveUi(this);
}

void ConsoleFrontEnd::shutdown() { ui_.endProgress(); }

void ConsoleFrontEnd::finishAfterFatalError() {
  ui_.finishAfterFatalError();
  if (SfxSettings().tempMode) RemoveTempFolder();
}

FrontEnd& CreateFrontEnd() { return theFrontEnd(); }

StartPresenter& CreateStartPresenter() { return theFrontEnd().startPresenter(); }
