// Line, field and text-block reading of the installer script.
#include "script/ScriptParser.h"

#include <stdlib.h>
#include <string.h>

#include "base/ByteArray.h"
#include "platform/Platform.h"

namespace {

// Appends one character when there is room (the last byte stays for the terminator).
inline void put(char* buffer, size_t* used, char c) {
  if (*used + 1 < kScriptBufferSize) buffer[(*used)++] = c;
}

}  // namespace

const char* ReadScriptLine(const char* pos, char* keyword, char* value, bool* hasValue) {
  if (hasValue != nullptr) *hasValue = false;
  if (pos == nullptr || *pos == 0) return nullptr;
  char raw[kScriptBufferSize];
  size_t keyUsed = 0, rawUsed = 0;
  bool split = false;
  const char* p = pos;
  for (; *p != 0 && *p != '\r' && *p != '\n'; p++) {
    if (value != nullptr && !split && *p == '=') {
      split = true;
      continue;
    }
    if (split)
      put(raw, &rawUsed, *p);
    else
      put(keyword, &keyUsed, *p);
  }
  keyword[keyUsed] = 0;
  // A carriage return is normally the first half of CR LF; only a line feed after it is
  // taken along, so lines that end with a lone CR keep their first character.
  if (*p == '\r') {
    p++;
    if (*p == '\n') p++;
  } else if (*p == '\n') {
    p++;
  }
  if (value != nullptr) {
    value[0] = 0;
    if (split) {
      raw[rawUsed] = 0;
      if (hasValue != nullptr) *hasValue = true;
      // A value too long once expanded is taken as written rather than cut half-way
      // through a name.
      if (!plat::expandEnvironment(raw, value, kScriptBufferSize)) memcpy(value, raw, rawUsed + 1);
    }
  }
  return p;
}

const char* SplitField(const char* pos, char* field) {
  field[0] = 0;
  if (pos == nullptr || *pos == 0) return nullptr;
  size_t used = 0;
  bool quoted = false;
  const char* p = pos;
  while (*p != 0) {
    if (p[0] == '"' && p[1] == '"') {
      // "" at the very start of a field, alone before the comma or the end: empty text.
      if (p != pos || quoted || (p[2] != ',' && p[2] != 0)) put(field, &used, '"');
      p += 2;
    } else if (*p == '"') {
      if (quoted)
        quoted = false;
      else if (strchr(p + 1, '"') != nullptr)
        quoted = true;
      else
        put(field, &used, '"');  // no partner anywhere later: an ordinary character
      p++;
    } else if (*p == ',' && !quoted) {
      field[used] = 0;
      p++;
      while (*p == ' ' || *p == '\t') p++;
      return p;
    } else {
      put(field, &used, *p++);
    }
  }
  field[used] = 0;
  return p;
}

char* ReadTextBlock(const char* pos) {
  char* text = static_cast<char*>(mustAlloc(kTextBlockSize));
  size_t used = 0;
  text[0] = 0;
  char line[kScriptBufferSize];
  while ((pos = ReadScriptLine(pos, line, nullptr, nullptr)) != nullptr) {
    if (used == 0 && line[0] == '{') continue;
    if (line[0] == '}') break;
    size_t n = strlen(line);
    if (used + n + 2 >= kTextBlockSize) break;  // a longer block is cut at a line end
    memcpy(text + used, line, n);
    used += n;
    while (used > 0 && text[used - 1] == ' ') used--;
    memcpy(text + used, "\r\n", 3);
    used += 2;
  }
  return text;
}
