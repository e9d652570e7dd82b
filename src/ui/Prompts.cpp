// Shared behaviour of the prompts; the front end only asks.
#include "ui/Prompts.h"

#include <string.h>

#include "base/RunState.h"
#include "base/TextCopy.h"
#include "platform/Platform.h"
#include "ui/MessageLog.h"
#include "ui/Text.h"
#include "ui/UserInterface.h"

ReplacePolicyData& ReplacePolicy() {
  static ReplacePolicyData policy;
  return policy;
}

bool AskPassword(PasswordKind, const char* name, char* password, size_t capacity) {
  char* remembered = Process().runPassword;
  if (remembered[0] == 0) {
    char typed[kPasswordSize] = {};
    bool ok = activeUi().promptPassword(name, typed);
    typed[kPasswordSize - 1] = 0;
    if (!ok) {
      secureWipe(typed, sizeof typed);
      if (capacity) password[0] = 0;
      Process().runState = kRunCancelled;
      return false;
    }
    copyText(remembered, kPasswordSize, typed);
    secureWipe(typed, sizeof typed);
  }
  copyText(password, capacity, remembered);
  return password[0] != 0;
}

bool AskNextVolume(char* name) {
  bool ok = activeUi().promptNextVolume(name);
  name[kNameSize - 1] = 0;
  return ok;
}

ReplaceAnswer AskReplace(char* name, uint64_t newSize, uint32_t newDosTime) {
  for (;;) {
    ReplaceChoice choice;
    if (ReplacePolicy().overwriteAll)
      choice = kReplaceYes;
    else if (ReplacePolicy().skipExisting)
      choice = kReplaceNo;
    else
      choice = activeUi().promptReplace(name, newSize, newDosTime);
    switch (choice) {
      case kReplaceYesAll:
        ReplacePolicy().overwriteAll = true;
        // fall through
      case kReplaceYes:
        plat::setAttributes(name, nullptr, 0);
        return kAnswerReplace;
      case kReplaceNoAll:
        ReplacePolicy().skipExisting = true;
        // fall through
      case kReplaceNo:
        return kAnswerSkip;
      case kReplaceCancel:
        Process().runState = kRunCancelled;
        return kAnswerCancel;
      case kReplaceRename: {
        char edited[kNameSize];
        copyText(edited, sizeof edited, name);
        if (!activeUi().promptRename(edited)) continue;  // back to the replace prompt
        edited[79] = 0;
        copyText(name, kNameSize, edited);
        return kAnswerRename;
      }
      case kReplaceNone:
      default:
        return kAnswerNone;
    }
  }
}

bool AnnounceFile(const char* name, bool skipping) {
  WriteInfo(LoadText(skipping ? kTextSkipping : kTextExtracting), name);
  activeUi().pumpOneMessage();
  return Process().runState == kRunActive;
}

int Percent(uint64_t done, uint64_t total) {
  if (done > 1000000) {
    done >>= 8;
    total >>= 8;
  }
  if (total == 0) return 0;
  if (done > total) return 100;
  return static_cast<int>(done * 100 / total);
}

void ShowProgress(uint64_t total, uint64_t done, uint64_t, uint64_t) {
  activeUi().setProgress(Percent(done, total));
  activeUi().pumpOneMessage();
}

void ReportInfo(const char* text) {
  LogMessageLine(text);
  activeUi().appendMessage(false, text);
}

void PumpOneMessage() { activeUi().pumpOneMessage(); }

void FinishAfterFatalError() { activeUi().finishAfterFatalError(); }
