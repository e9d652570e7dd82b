// Target: the functions that take names apart and build new ones, on names up to the
// buffer's end: the next volume's name in both namings (walked through several volumes),
// the path functions, the test for links among the parents and the escaping of shown
// names. Every name lies at the end of its buffer, against an inaccessible page, so a read
// or write one byte past the name's buffer faults.
//
// Input: byte 0 = flags (bit 0: fill the name up to 1023 bytes with the rest repeated);
// then the name's bytes (the first zero ends it).
#include <stdlib.h>
#include <string.h>

#include "FuzzInput.h"
#include "FuzzTarget.h"
#include "GuardedBuffer.h"
#include "archive/ArchiveFormat.h"
#include "base/Types.h"
#include "fsys/Encoding.h"
#include "fsys/Folders.h"
#include "fsys/Path.h"
#include "ui/ShownText.h"

namespace {

// A name buffer of exactly kNameSize bytes that ends at the guard page.
struct NameBuffer {
  GuardedBuffer bytes{kNameSize};
  char* text() { return reinterpret_cast<char*>(bytes.data()); }
};

bool noLink(const char*, const wchar16*) { return false; }

// Walks a set: each next name must differ from the one before (the same name again would
// read the same volume for ever) unless it came back empty (no room: the set ends).
void walkVolumes(const char* name, bool oldNaming) {
  NameBuffer buffer;
  char* current = buffer.text();
  memcpy(current, name, strlen(name) + 1);
  char previous[kNameSize];
  for (int step = 0; step < 12 && current[0] != 0; step++) {
    memcpy(previous, current, strlen(current) + 1);
    AdvanceVolumeName(current, oldNaming);
    if (strnlen(current, kNameSize) >= static_cast<size_t>(kNameSize)) abort();
    if (current[0] != 0 && strcmp(current, previous) == 0) abort();
  }
}

void pathFunctions(const char* name) {
  NameBuffer work;
  char* text = work.text();
  const size_t length = strlen(name);
  memcpy(text, name, length + 1);
  nameStart(text);
  lastCharOf(text);
  extensionOf(text);
  hasDriveLetter(text);
  isCreatableName(text);
  namesItsOwnFolder(text);
  linkAmongParents(text, nullptr, length / 2, 0, noLink);
  char out[kNameSize];
  copyPathPart(text, out, sizeof out);
  rootOfPath(text, out, sizeof out);
  stripUnsafePrefix(text, out);
  toBackslashes(text, out, sizeof out);
  char shown[4 * kNameSize];
  EscapeControls(text, shown, sizeof shown, kEscapeLine);
  EscapeControls(text, shown, sizeof shown, kEscapeDocument);
  GuardedBuffer wide(kNameSize * sizeof(wchar16));
  wchar16* wideText = reinterpret_cast<wchar16*>(wide.data());
  if (ansiToWide(text, wideText, kNameSize)) {
    wchar16 wideOut[kNameSize];
    stripUnsafePrefix(wideText, wideOut);
    nameStart(wideText);
    linkAmongParents(text, wideText, 0, length / 3, noLink);
  } else {
    wideText[0] = 0;
  }
  splitVersionSuffix(text, wideText, true);
  memcpy(text, name, length + 1);
  replaceBadChars(text, true);
  memcpy(text, name, length + 1);
  cutNameOff(text);
  memcpy(text, name, length + 1);
  stripUnsafePrefix(text, text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    buildLeadByteTable();
    return true;
  }();
  (void)ready;
  FuzzInput in(data, size);
  const uint8_t flags = in.byte();
  size_t got;
  const uint8_t* bytes = in.rest(&got);
  char name[kNameSize];
  size_t length = strnlen(reinterpret_cast<const char*>(bytes), got);
  if (length > kNameSize - 1) length = kNameSize - 1;
  memcpy(name, bytes, length);
  // Long names are where the bounds are: the given bytes repeated to the buffer's end.
  if ((flags & 1) && length > 0)
    for (size_t i = length; i < kNameSize - 1; i++) name[i] = name[i % length];
  name[(flags & 1) && length > 0 ? kNameSize - 1 : length] = 0;
  walkVolumes(name, false);
  walkVolumes(name, true);
  pathFunctions(name);
  return 0;
}
