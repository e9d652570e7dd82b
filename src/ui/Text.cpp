// LoadText: the program's string table (the module's resources, or the built-in copy on
// systems without them) with the text overrides applied; the message window's entry points.
#include "ui/Text.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "base/RunState.h"
#include "platform/Platform.h"
#include "ui/MessageLog.h"
#include "ui/ShownText.h"
#include "ui/TextOverrides.h"
#include "ui/UserInterface.h"

namespace {

struct TextEntry {
  TextId id;
  const char* text;
};

const TextEntry kTexts[] = {
#define VOK_TEXT(id, name, text) {kText##name, text},
#define VOK_TEXT_ID(id, name)
#include "ui/StringTable.def"
#undef VOK_TEXT
#undef VOK_TEXT_ID
};

constexpr int kTextBuffers = 8;
constexpr int kTextBufferSize = 256;

// False when the line came out empty: an empty text is never shown.
bool appendFormatted(bool isError, const char* format, va_list args) {
  char line[kNameSize];
  FormatShown(line, sizeof line, format, args);
  if (line[0] == 0) return false;
  LogMessageLine(line);
  activeUi().appendMessage(isError, line);
  return true;
}

}  // namespace

const char* BuiltinText(TextId id) {
  for (const TextEntry& e : kTexts)
    if (e.id == id) return e.text;
  return "";
}

const char* LoadText(TextId id) {
  static char buffers[kTextBuffers][kTextBufferSize];
  static int next = 0;
  next = (next + 1) % kTextBuffers;
  char* out = buffers[next];
  out[0] = 0;
  if (plat::loadStringResource(id, out, kTextBufferSize) < 0)
    snprintf(out, kTextBufferSize, "%s", BuiltinText(id));
  // Most texts are formats: a translation that would take other arguments is not used.
  char translated[kTextBufferSize];
  TranslateText(out, translated, sizeof translated, nullptr, kKindString);
  if (SameConversions(out, translated)) memcpy(out, translated, sizeof translated);
  return out;
}

void WriteInfo(const char* format, ...) {
  if (format == nullptr || *format == 0) return;
  va_list args;
  va_start(args, format);
  appendFormatted(false, format, args);
  va_end(args);
}

void WriteError(const char* format, ...) {
  va_list args;
  va_start(args, format);
  WriteErrorV(format, args);
  va_end(args);
}

void WriteErrorV(const char* format, va_list args) {
  if (format == nullptr) {
    Process().errorMessageCount++;
    return;
  }
  if (*format == 0) return;
  if (appendFormatted(true, format, args)) Process().errorMessageCount++;
}
