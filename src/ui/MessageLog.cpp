// Each line goes out in one write as soon as it is shown, so the log is complete up to
// the last message even when the process ends on a fatal error.
#include "ui/MessageLog.h"

#include <string.h>

#include "platform/Platform.h"
#include "ui/ShownText.h"

namespace {

plat::FileHandle logHandle = plat::kInvalidFile;

#ifdef _WIN32
const char kLineEnd[] = "\r\n";
#else
const char kLineEnd[] = "\n";
#endif

void writeAll(const char* data, size_t size) {
  uint32_t written = 0;
  plat::writeFile(logHandle, data, static_cast<uint32_t>(size), &written);
}

}  // namespace

bool OpenMessageLog(const char* name) {
  if (name == nullptr || name[0] == 0 || logHandle != plat::kInvalidFile) return false;
  logHandle = plat::createAlways(name, nullptr);
  return logHandle != plat::kInvalidFile;
}

// The names in message lines are escaped already; a text shown as it is (ReportInfo) is
// escaped here, keeping the line breaks of the module's own texts.
void LogMessageLine(const char* text) {
  if (logHandle == plat::kInvalidFile) return;
  char shown[4 * kNameSize];
  EscapeControls(text, shown, sizeof shown, kEscapeDocument);
  writeAll(shown, strlen(shown));
  writeAll(kLineEnd, sizeof kLineEnd - 1);
}
