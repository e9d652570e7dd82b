// Each line goes out in one write as soon as it is shown, so the log is complete up to
// the last message even when the process ends on a fatal error.
#include "ui/MessageLog.h"

#include <stdio.h>
#include <string.h>

#include "base/ExitStatus.h"
#include "base/Types.h"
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

// A deployment log is read after the fact: each line says when it was written, as the
// local date and time "2024-05-31 14:02:09 ". Returns the length written into stamp.
size_t formatTimeStamp(char* stamp, size_t capacity) {
  const TimeValue t = plat::fileTimeToLocal(plat::currentTime());
  const int n = snprintf(stamp, capacity, "%04d-%02d-%02d %02d:%02d:%02d ", static_cast<int>(t.year),
                         static_cast<int>(t.month), static_cast<int>(t.day), static_cast<int>(t.hour),
                         static_cast<int>(t.minute), static_cast<int>(t.second));
  return n > 0 && static_cast<size_t>(n) < capacity ? static_cast<size_t>(n) : 0;
}

const char* meaningOf(int32_t code) {
  switch (code) {
    case ExitOk: return "success";
    case ExitWarning: return "warning";
    case ExitFatal: return "fatal error";
    case ExitBadData: return "corrupt data or CRC error";
    case ExitWriteFailed: return "write error";
    case ExitOpenFailed: return "open error";
    case ExitNoMemory: return "out of memory";
    case ExitCreateFailed: return "create error";
    case ExitUserBreak: return "cancelled";
  }
  return "unknown";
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
  char line[kNameSize + 64];
  size_t used = formatTimeStamp(line, sizeof line);
  const size_t length = strlen(shown);
  if (used + length + sizeof kLineEnd <= sizeof line) {
    memcpy(line + used, shown, length);
    memcpy(line + used + length, kLineEnd, sizeof kLineEnd - 1);
    writeAll(line, used + length + sizeof kLineEnd - 1);
    return;
  }
  writeAll(line, used);  // a line longer than any message: in parts
  writeAll(shown, length);
  writeAll(kLineEnd, sizeof kLineEnd - 1);
}

bool MessageLogOpen() { return logHandle != plat::kInvalidFile; }

// In English whatever the installer's language: tools that read deployment logs look for it.
void LogExitCode(int32_t code) {
  char line[64];
  snprintf(line, sizeof line, "Exit code %d: %s", static_cast<int>(code), meaningOf(code));
  LogMessageLine(line);
}
