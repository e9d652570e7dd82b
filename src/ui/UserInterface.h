// The seam between the logic and the user. The logic calls the free functions of
// ui/Prompts.h (AskPassword, AskReplace, AnnounceFile, ...), ui/Text.h (WriteInfo,
// WriteError) and ui/Reports.h (ReportError); these hold the behaviour shared by every
// front end and reach the user through the primitive operations of the UserInterface
// installed with setActiveUi. Front ends: ui/win32 (dialogs), ui/console (terminal);
// tests install a scripted implementation.
#pragma once

#include "base/Types.h"

// Results of the replace prompt, as the dialog returns them.
enum ReplaceChoice {
  kReplaceNone = 0,      // the prompt could not be shown
  kReplaceYes = 1,
  kReplaceNo = 2,
  kReplaceYesAll = 3,
  kReplaceRename = 4,
  kReplaceCancel = 5,
  kReplaceNoAll = 6,
};

class UserInterface {
 public:
  virtual ~UserInterface() = default;

  // Asks for a password for the named file or archive; true on OK with the text
  // (at most 127 characters) in password, false on Cancel.
  virtual bool promptPassword(const char* name, char* password) = 0;
  // Asks for the next volume; name holds kNameSize bytes and may be edited. False on Cancel.
  virtual bool promptNextVolume(char* name) = 0;
  // Asks whether to replace an existing file with a new one of the given size and
  // MS-DOS modification time.
  virtual ReplaceChoice promptReplace(const char* name, uint64_t newSize, uint32_t newDosTime) = 0;
  // Asks for a new name; on OK writes it (at most 79 characters) into name and returns true.
  virtual bool promptRename(char* name) = 0;
  // Retry/Cancel question after a write error; true for Retry.
  virtual bool promptWriteRetry(const char* message) = 0;
  // One line of the message window.
  virtual void appendMessage(bool isError, const char* text) = 0;
  // Progress of the extraction in percent (0 to 100).
  virtual void setProgress(int percent) = 0;
  // Dispatches at most one pending user event without waiting.
  virtual void pumpOneMessage() = 0;
  // A fatal error ends the run: let the user read the messages, return when done.
  virtual void finishAfterFatalError() = 0;
};

// The front end in use; a silent one that drops messages and cancels prompts until a
// front end is installed.
UserInterface& activeUi();
void setActiveUi(UserInterface* ui);
