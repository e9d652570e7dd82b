// Messages of the module's logic as vokpack prints them; answers without questions.
#include "ToolUi.h"

#include <stdio.h>

#include "base/ExitStatus.h"
#include "base/Types.h"
#include "ui/ShownText.h"

namespace vokpack {
namespace {

// A name from the archive on one line, its control characters escaped.
struct Shown {
  explicit Shown(const char* name) { EscapeControls(name, text, sizeof text, kEscapeLine); }
  char text[4 * kNameSize];
};

}  // namespace

// The password, when one was given, is already the run's password and is never asked
// for; without one an encrypted entry fails as with a cancelled prompt.
bool ToolUi::promptPassword(const char* name, char*) {
  fprintf(stderr, "vokpack: %s is encrypted: give a password (--password-file, --password-env, "
                  "--ask-password or --password)\n", Shown(name).text);
  return false;
}

bool ToolUi::promptNextVolume(char* name) {
  fprintf(stderr, "vokpack: next volume not found: %s\n", Shown(name).text);
  return false;
}

// An existing file is kept unless --overwrite was given; keeping it is a warning, since
// the file on disk is then not the archive's.
ReplaceChoice ToolUi::promptReplace(const char* name, uint64_t, uint32_t) {
  if (options_.overwrite) return kReplaceYes;
  fprintf(stderr, "vokpack: kept the existing %s (--overwrite replaces it)\n", Shown(name).text);
  kept_++;
  SetCode(ExitWarning);
  return kReplaceNo;
}

// The lines come formatted with their names escaped (FormatShown); an empty text never
// reaches here.
void ToolUi::appendMessage(bool isError, const char* text) {
  if (isError) {
    fprintf(stderr, "vokpack: %s\n", text);
  } else if (options_.showInfo) {
    printf("%s\n", text);
  }
}

}  // namespace vokpack
