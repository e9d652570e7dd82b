// Destination and log switches. Unlike the silent switch, which may start anywhere, these
// are whole words: a "/d=" inside a path or a quoted argument of some other switch is not
// taken for one.
#include "script/CommandSwitches.h"

#include <string.h>

#include "base/Types.h"
#include "script/SfxSettings.h"

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// The value after prefix when word starts with it (ASCII letters in any case), else null.
const char* valueAfter(const char* word, const char* prefix) {
  for (; *prefix != 0; prefix++, word++)
    if (lowerAscii(*word) != *prefix) return nullptr;
  return word;
}

void copyBounded(char* dest, const char* src, size_t size) {
  size_t n = strnlen(src, size - 1);
  memcpy(dest, src, n);
  dest[n] = 0;
}

}  // namespace

bool SwitchWords::next(char* word, size_t size) {
  while (isBlank(*next_)) next_++;
  if (*next_ == 0) return false;
  size_t n = 0;
  bool quoted = false;
  for (; *next_ != 0 && (quoted || !isBlank(*next_)); next_++) {
    if (*next_ == '"')
      quoted = !quoted;
    else if (n + 1 < size)
      word[n++] = *next_;
  }
  word[n] = 0;
  return true;
}

void ScanCommandSwitches(const char* tail) {
  SfxSettingsData& settings = SfxSettings();
  SwitchWords words(tail);
  char word[kNameSize];
  while (words.next(word, sizeof word)) {
    const char* value = nullptr;
    if ((value = valueAfter(word, "/d=")) != nullptr) {
      copyBounded(settings.commandDestination, value, sizeof settings.commandDestination);
    } else if ((value = valueAfter(word, "/log=")) != nullptr) {
      copyBounded(settings.logFile, value, sizeof settings.logFile);
#ifndef _WIN32
    } else if (strcmp(word, "-d") == 0) {
      // The folder is the next word; a "-d" at the end sets nothing.
      if (words.next(word, sizeof word))
        copyBounded(settings.commandDestination, word, sizeof settings.commandDestination);
#endif
    }
  }
}

bool HasSwitchWord(const char* tail, const char* word) {
  SwitchWords words(tail);
  char next[kNameSize];
  while (words.next(next, sizeof next))
    if (strcmp(next, word) == 0) return true;
  return false;
}
