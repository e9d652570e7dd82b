// Finding, decoding and searching the text-override block.
#include "ui/TextOverrides.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "crypt/Crc32.h"
#include "fsys/DiskFile.h"
#include "fsys/Path.h"
#include "platform/Platform.h"

namespace {

constexpr int32_t kBlockLimit = 65536;
constexpr int32_t kBlockReserve = kBlockLimit + 1024;
constexpr uint32_t kSearchPiece = 8192;
constexpr int kSearchPieces = 64;
constexpr int32_t kWindow = 16;        // a marker or signature fits in this many bytes
constexpr size_t kLastLineLimit = 255;  // a value on the block's last line is cut here
constexpr char kLineBreak = 0x0C;
constexpr int kFactorLimit = 10000;  // keeps a typo like "99999999999" from overflowing

// The marker and the signature are kept apart from what they match, so that the search
// does not find this module's own copies in front of the real block or archive.
const volatile char kMarkerTail[] = "*messages**";  // follows two asterisks
constexpr size_t kMarkerTailSize = 11;
const volatile uint8_t kShiftedSignature[6] = {'W', 'p', 'l', '"', 0x1B, 0x08};

bool isMarkerAt(const uint8_t* p) {
  if (p[0] != '*' || p[1] != '*') return false;
  for (size_t i = 0; i < kMarkerTailSize; i++)
    if (p[2 + i] != static_cast<uint8_t>(kMarkerTail[i])) return false;
  return true;
}

bool isSignatureAt(const uint8_t* p) {
  for (int i = 0; i < 6; i++)
    if (p[i] != static_cast<uint8_t>(kShiftedSignature[i] - 1)) return false;
  return true;
}

// Offset of the block's marker, or -1 when there is none in front of the archive.
int64_t findBlock(DiskFile& file) {
  uint8_t piece[kSearchPiece];
  int64_t start = 0;
  for (int n = 0; n < kSearchPieces; n++) {
    if (!file.trySeek(start, plat::kSeekBegin)) return -1;
    const int32_t got = file.readSome(piece, kSearchPiece);
    if (got < kWindow) return -1;
    for (int32_t i = 0; i <= got - kWindow; i++) {
      if (isMarkerAt(piece + i)) return start + i;
      if (isSignatureAt(piece + i)) return -1;
    }
    start += got - kWindow;  // a marker across the piece's end is found in the next one
  }
  return -1;
}

// The file the module runs from; a bare name is taken from the program's folder.
void blockFileName(const char* moduleFileName, char* out, size_t outSize) {
  char folder[kNameSize] = {};
  if (nameStart(moduleFileName) == moduleFileName && plat::moduleFileName(folder, sizeof folder))
    *nameStart(folder) = 0;
  snprintf(out, outSize, "%s%s", folder, moduleFileName);
}

bool readBlock(DiskFile& file, int64_t at) {
  char* block = static_cast<char*>(malloc(kBlockReserve));
  if (block == nullptr) return false;
  int32_t got = 0;
  if (file.trySeek(at, plat::kSeekBegin)) {
    while (got < kBlockLimit) {
      const int32_t n = file.readSome(block + got, static_cast<uint32_t>(kBlockLimit - got));
      if (n <= 0) break;
      got += n;
    }
  }
  block[got] = 0;
  TextOverrides& overrides = Overrides();
  free(overrides.block);
  overrides.block = block;
  overrides.length = DecodeOverrideBlock(block);
  return true;
}

char escaped(char c) {
  switch (c) {
    case 'n': return '\n';
    case 'r': return '\r';
    case 't': return '\t';
    case '"': return '"';
    case '\\': return '\\';
  }
  return 0;
}

// The value of the line starting at line (its key already matched), cut at its last
// double quote; returns its length.
size_t valueOf(const char* line, const char* blockEnd, const char** value) {
  const char* start = line + 10;
  const char* end = static_cast<const char*>(memchr(start, kLineBreak, blockEnd - start));
  if (end == nullptr) end = start + (blockEnd - start < static_cast<ptrdiff_t>(kLastLineLimit)
                                         ? blockEnd - start
                                         : kLastLineLimit);
  for (const char* p = end; p > start; p--)
    if (p[-1] == '"') {
      end = p - 1;
      break;
    }
  *value = start;
  return static_cast<size_t>(end - start);
}

// The value for key in the block, or null.
const char* findValue(const char* key, size_t* length) {
  const TextOverrides& overrides = Overrides();
  const char* p = overrides.block;
  const char* blockEnd = p + overrides.length;
  while (p < blockEnd) {
    while (p < blockEnd && *p == kLineBreak) p++;
    if (blockEnd - p >= 10 && memcmp(p, key, 8) == 0 && p[8] == '=' && p[9] == '"') {
      const char* value;
      *length = valueOf(p, blockEnd, &value);
      return value;
    }
    const char* next = static_cast<const char*>(memchr(p, kLineBreak, blockEnd - p));
    p = next != nullptr ? next : blockEnd;
  }
  return nullptr;
}

// The next conversion at or after p ("%s", "%-5d"): its start and length; null at the end.
const char* nextConversion(const char* p, size_t* length) {
  for (; (p = strchr(p, '%')) != nullptr; p += 2) {
    if (p[1] == '%') continue;
    size_t n = 1;
    while (p[n] != 0 && strchr("-+ #0123456789.lhIwL", p[n]) != nullptr) n++;
    if (p[n] != 0) n++;
    *length = n;
    return p;
  }
  return nullptr;
}

int leadingNumber(const char* p) {
  int n = 0;
  for (; *p >= '0' && *p <= '9'; p++)
    if (n < kFactorLimit) n = n * 10 + (*p - '0');
  return n < kFactorLimit ? n : kFactorLimit;
}

}  // namespace

TextOverrides& Overrides() {
  static TextOverrides overrides;
  return overrides;
}

void LoadTextOverrides(const char* moduleFileName) {
  char name[kNameSize];
  blockFileName(moduleFileName, name, sizeof name);
  DiskFile file;
  if (!file.openExisting(name, nullptr)) return;
  file.setReportErrors(false);  // an unreadable block only means no translation
  const int64_t at = findBlock(file);
  if (at >= 0) readBlock(file, at);
  file.closeFile();
  Overrides().rightToLeft = OverridesAskForRightToLeft();
}

void SetTextOverrides(const char* raw, size_t size) {
  ClearTextOverrides();
  char* block = static_cast<char*>(malloc(kBlockReserve));
  if (block == nullptr) return;
  const size_t n = size < static_cast<size_t>(kBlockLimit) ? size : kBlockLimit;
  memcpy(block, raw, n);
  block[n] = 0;
  Overrides().block = block;
  Overrides().length = DecodeOverrideBlock(block);
}

void ClearTextOverrides() {
  TextOverrides& overrides = Overrides();
  free(overrides.block);
  overrides = TextOverrides();
}

int32_t DecodeOverrideBlock(char* block) {
  char* out = block;
  for (const char* in = block; *in != 0; in++) {
    if (*in == '\\' && escaped(in[1]) != 0) {
      *out++ = escaped(*++in);
    } else {
      *out++ = (*in == '\r' || *in == '\n') ? kLineBreak : *in;
    }
  }
  *out = 0;
  return static_cast<int32_t>(out - block);
}

uint32_t OverrideKey(char kind, const char* context, const char* text) {
  uint32_t crc = UpdateCrc(0xFFFFFFFFu, &kind, 1);
  if (context != nullptr) crc = UpdateCrc(crc, context, strlen(context));
  return ~UpdateCrc(crc, text, strlen(text));
}

void TranslateText(const char* text, char* out, size_t outSize, const char* context, char kind) {
  if (outSize == 0) return;
  const char* value = nullptr;
  size_t length = 0;
  if (Overrides().block != nullptr) {
    char key[9];
    snprintf(key, sizeof key, "%08x", static_cast<unsigned>(OverrideKey(kind, context, text)));
    value = findValue(key, &length);
  }
  if (value == nullptr) {
    value = text;
    length = strlen(text);
  }
  if (length > outSize - 1) length = outSize - 1;
  memmove(out, value, length);
  out[length] = 0;
}

bool SameConversions(const char* english, const char* translated) {
  size_t a = 0, b = 0;
  const char* p = nextConversion(english, &a);
  const char* q = nextConversion(translated, &b);
  while (p != nullptr && q != nullptr) {
    if (a != b || memcmp(p, q, a) != 0) return false;
    p = nextConversion(p + a, &a);
    q = nextConversion(q + b, &b);
  }
  return p == nullptr && q == nullptr;
}

const char* DialogText(const char* dialogName, const char* text, char* out, size_t outSize) {
  TranslateText(text, out, outSize, dialogName, kKindDialog);
  char* to = out;
  for (const char* p = out; *p != 0; p++) {
    if (*p == '&' && *++p == 0) break;
    *to++ = *p;
  }
  *to = 0;
  return out;
}

DialogScale ParseDialogScale(const char* value) {
  DialogScale scale;
  const char* star = strchr(value, '*');
  if (star == nullptr) return scale;
  scale.width = leadingNumber(value);
  scale.height = leadingNumber(star + 1);
  return scale;
}

DialogScale DialogScaleOf(const char* dialogName) {
  char value[kNameSize];
  TranslateText("", value, sizeof value, dialogName, kKindDialog);
  return ParseDialogScale(value);
}

bool OverridesAskForRightToLeft() {
  char value[kNameSize];
  TranslateText("LTR", value, sizeof value, "LTR", kKindDialog);
  return strcmp(value, "RTL") == 0;
}
