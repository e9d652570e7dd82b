// Target: the installer-script parser: every line split into keyword and value, every
// value into fields, and a text block read after lines with an empty value or none (as
// "Text" and "License=" open one), for the first 64 such lines.
#include <stdlib.h>
#include <string.h>

#include <string>

#include "FuzzTarget.h"
#include "script/ScriptParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The script is text ending at its first zero byte, as the comment pass delivers it.
  std::string script(reinterpret_cast<const char*>(data), size);
  static char keyword[kScriptBufferSize], value[kScriptBufferSize], field[kScriptBufferSize];
  const char* pos = script.c_str();
  int blocks = 0;
  for (int lines = 0; pos != nullptr && lines < 100000; lines++) {
    bool hasValue = false;
    const char* next = ReadScriptLine(pos, keyword, value, &hasValue);
    if (hasValue) {
      const char* f = value;
      for (int fields = 0; f != nullptr && fields < 10000; fields++) f = SplitField(f, field);
    }
    if (next != nullptr && (!hasValue || value[0] == 0) && blocks++ < 64) {
      char* block = ReadTextBlock(next);
      free(block);
    }
    pos = next;
  }
  return 0;
}
