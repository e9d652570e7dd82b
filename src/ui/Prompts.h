// The operations through which the logic asks the user and reports progress. They hold
// the behaviour every front end shares (the password asked once per run, the replace
// answers that cover all later files, the progress percentage) and call the active
// front end (ui/UserInterface.h) for the actual question.
#pragma once

#include "base/Types.h"

enum PasswordKind { kPasswordForFile = 0, kPasswordForHeaders = 1 };

// Delivers runPassword when one was entered, else asks once. On Cancel the buffer is
// emptied and the run is cancelled. True when a non-empty password was delivered.
bool AskPassword(PasswordKind kind, const char* name, char* password, size_t capacity);
// name: kNameSize bytes holding the expected volume; may be edited. False on Cancel.
bool AskNextVolume(char* name);
// What AskReplace answers without asking: set by the user's "all" answers and by the
// installer script's overwrite setting.
struct ReplacePolicyData {
  bool overwriteAll = false;
  bool skipExisting = false;
};
// The one instance, alive from start to exit.
ReplacePolicyData& ReplacePolicy();
enum ReplaceAnswer {
  kAnswerNone,     // no prompt could be shown
  kAnswerReplace,  // the file's attributes are already cleared for overwriting
  kAnswerSkip,
  kAnswerRename,   // the new name is in name (kNameSize bytes)
  kAnswerCancel,   // the run is cancelled
};
// Whether the existing file name may be replaced; "all" answers and the script's policy
// answer without asking.
ReplaceAnswer AskReplace(char* name, uint64_t newSize, uint32_t newDosTime);
// "Extracting %s" or "Skipping %s"; true while the run may go on.
bool AnnounceFile(const char* name, bool skipping);
void ShowProgress(uint64_t total, uint64_t done, uint64_t fileTotal, uint64_t fileDone);
void ReportInfo(const char* text);
void PumpOneMessage();
void FinishAfterFatalError();

// done/total in whole percent; large counts are shifted right by 8 bits first.
int Percent(uint64_t done, uint64_t total);
