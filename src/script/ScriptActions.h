// The script commands that act on the system: the temporary extraction folder and its
// start question, programs run before and after extraction, deletion of old files,
// shortcuts, and the remembered destination. All work relative to the current folder,
// which from the Install command on is the destination; none of them reports errors.
#pragma once

#include "base/Types.h"
#include "script/ScriptParser.h"

class ScriptHost;

// TempMode in PhaseTempFolder: makes a new "VokSFX"+six random characters folder in the
// system's temporary folder, open to the current account only, and proposes it; then,
// unless the run is silent from the command line, asks the start question given by value
// (question and title as fields 0 and 1, or as "question@title" when the value has no
// comma). Declining cancels the run and removes the (empty) folder again.
void PrepareTempFolder(ScriptHost* host, const char* value, const char* field0,
                       const char* field1);
// The question with "\\" turned into "\" and "\n" into a line feed, into out (size bytes).
void UnescapeQuestion(const char* question, char* out, size_t size);
// At exit: when the current folder is a temporary extraction folder, leaves it and deletes
// it with its contents (unless the start question was declined).
void RemoveTempFolder();

enum ProgramKind { kSetupProgram, kPresetupProgram };
// Starts the command (kScriptBufferSize bytes, modified in place) with the program's own
// switches appended, waiting for presetup programs and in temporary mode.
void RunProgram(ScriptHost* host, char* command, ProgramKind kind);

// Deletes the entries of the current folder that match the mask. A mask that names
// anything outside the current folder is refused.
void DeleteByMask(const char* mask);

// The Shortcut command: location, target with arguments, sub-folder, description, name
// and icon, as the six fields of the value.
void ShortcutCommand(char fields[6][kScriptBufferSize]);

// A relative name that stays below the folder it is taken in: not empty, no leading
// separator, no drive, no component that means the parent folder ("..", "...", ". .").
bool IsContainedRelativePath(const char* path);

// The script path with every colon, backslash and slash turned into "%".
void DestinationValueName(const char* path, char* out, size_t size);
// With SavePath: remembers the confirmed folder under the script's Path, and recalls it.
void SaveDestination(const char* folder);
void LoadSavedDestination(char* path);
