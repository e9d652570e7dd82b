// The seam between the order of a run and the front ends. The entry owns the order (comment
// pass, script phases, start text, licence, destination, install, summary) as StartSteps;
// a front end only presents each step and reports the user's choice, as StartPresenter.
// The start window is modal on Windows, so the presenter calls the steps from its own
// events (the window opening, Install, Cancel), and the steps say what comes next.
#pragma once

class ScriptHost;
class StartPresenter;

// What follows the opening of the start window.
enum class StartNext {
  kStop,             // the run was declined or cancelled while opening: no installation
  kAwaitUser,        // the user chooses the destination and starts, or cancels
  kInstallAtOnce,    // silent: install before the window is ever shown
  kInstallOnceShown  // silent with the window visible: install as soon as it is shown
};

class StartSteps {
 public:
  virtual ~StartSteps() = default;

  // Runs when the start window opens: the comment pass, the script's opening phases, the
  // start text and the licence.
  virtual StartNext open(StartPresenter& presenter) = 0;
  // Called by the licence step once its dialog exists: the script's licence phase with
  // that dialog as its host. Returns the licence text to show, or null when there is none
  // (then the licence counts as accepted). The text stays valid until askLicense returns.
  virtual const char* loadLicense(ScriptHost& licenseDialog) = 0;
  // Install: the destination made and entered, the script's install phases around the
  // extraction, then finish.
  virtual void install(StartPresenter& presenter, const char* destination) = 0;
  // The end of an installation: the summary when error lines were shown, otherwise close.
  virtual void finish(StartPresenter& presenter) = 0;
  // The user's Cancel. During an installation it asks the extraction to stop; returns true
  // when the start window closes now (not while error lines wait to be read).
  virtual bool cancel(bool installing) = 0;
  // The archive has a comment (after a fatal error the user may want to read it).
  virtual bool hasComment() = 0;
};

class StartPresenter {
 public:
  virtual ~StartPresenter() = default;

  // Runs the start window to its end: steps.open when it opens, steps.install when the
  // user (or what open returned) starts the installation, steps.cancel on Cancel.
  virtual void present(StartSteps& steps) = 0;

  // The start window as the installer script's host.
  virtual ScriptHost& startHost() = 0;
  // Message lines have been shown (the help text then stays away).
  virtual bool messagesShown() = 0;
  // The text of the start window, the script's or the help text, plain or HTML; null when
  // there is none to show.
  virtual void showStartText(const char* text) = 0;
  // The built-in help, shown when the script has no text of its own. help is the
  // dialogs' help text, which speaks of their buttons; a front end without those buttons
  // shows a help of its own.
  virtual void showHelpText(const char* help) { showStartText(help); }
  // The licence dialog: calls steps.loadLicense with the dialog as host; true when the
  // user accepted or there was nothing to accept.
  virtual bool askLicense(StartSteps& steps) = 0;
  // What the user may no longer change: the destination, and the folder chooser.
  virtual void lockDestination(bool destination, bool chooser) = 0;
  // Around the installation (the user cannot start a second one meanwhile).
  virtual void beginInstall() = 0;
  virtual void endInstall() = 0;
  // The destination could not be made or entered: the text says which; it counts as one
  // error line and ends the start window.
  virtual void reportInaccessibleFolder(const char* text) = 0;
  // Error lines were shown: the summary text; the window stays so they can be read.
  virtual void showSummary(const char* text) = 0;
  // The installation went without error lines: the start window closes.
  virtual void close() = 0;
};

// The front end's presenter, one for the process.
StartPresenter& CreateStartPresenter();
