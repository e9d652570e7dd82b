// Messages of the module's logic as vokpack prints them; answers without questions.
#include "ToolUi.h"

#include <stdio.h>

#include "base/ExitStatus.h"

namespace vokpack {

// The password, when one was given, is already the run's password and is never asked
// for; without one an encrypted entry fails as with a cancelled prompt.
bool ToolUi::promptPassword(const char* name, char*) {
  fprintf(stderr, "vokpack: %s is encrypted: give a password (--password-file, --password-env, "
                  "--ask-password or --password)\n", name);
  return false;
}

bool ToolUi::promptNextVolume(char* name) {
  fprintf(stderr, "vokpack: next volume not found: %s\n", name);
  return false;
}

// An existing file is kept unless --overwrite was given; keeping it is a warning, since
// the file on disk is then not the archive's.
ReplaceChoice ToolUi::promptReplace(const char* name, uint64_t, uint32_t) {
  if (options_.overwrite) return kReplaceYes;
  fprintf(stderr, "vokpack: kept the existing %s (--overwrite replaces it)\n", name);
  kept_++;
  SetCode(ExitWarning);
  return kReplaceNo;
}

void ToolUi::appendMessage(bool isError, const char* text) {
  if (isError) {
    fprintf(stderr, "vokpack: %s\n", text);
  } else if (options_.showInfo) {
    printf("%s\n", text);
  }
}

}  // namespace vokpack
