// The installer-script interpreter. The script (the archive comment) is read from its
// first line at each of eight points of a run; each pass carries out only the commands of
// its phase, in the order of their lines, and skips every other line.
#pragma once

class ScriptHost;

enum ScriptPhase {
  PhaseDialog = 0,
  PhaseTempFolder = 1,
  PhaseDelete = 2,
  PhaseLicense = 3,
  PhaseSetup = 4,
  PhasePresetup = 5,
  PhaseShortcuts = 6,
  PhasePrescan = 7,
};

// Runs the script for one phase. host is the dialog the phase runs with, or null; a null
// script does nothing.
void RunScript(ScriptHost* host, const char* script, ScriptPhase phase);
