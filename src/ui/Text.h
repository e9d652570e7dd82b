// User-interface texts by string-table id, and the message window's two entry points.
#pragma once

#include "base/Types.h"

// String ids the logic uses by name.
enum TextId : int {
  kTextSelectFolder = 100,
  kTextExtracting = 101,
  kTextSkipping = 102,
  kTextUnexpectedEnd = 103,
  kTextHeaderCorrupt = 104,
  kTextNoMemory = 107,
  kTextUnknownMethod = 108,
  kTextCannotOpen = 109,
  kTextCannotCreate = 110,
  kTextCannotCreateFolder = 111,
  kTextCrcFailedEncrypted = 112,
  kTextCrcFailed = 113,
  kTextPackedCrcFailed = 114,
  kTextWrongPassword = 115,
  kTextWriteError = 116,
  kTextReadError = 117,
  kTextCloseError = 118,
  kTextVolumeAbsent = 119,
  kTextNotArchive = 120,
  kTextExtractingFrom = 121,
  kTextNextVolume = 123,
  kTextArchiveHeaderCorrupt = 124,
  kTextClose = 125,
  kTextError = 126,
  kTextErrorsSummary = 127,
  kTextBytes = 128,
  kTextModifiedOn = 129,
  kTextFolderNotAccessible = 130,
  kTextCannotCreateSummary = 131,
  kTextCorruptSummary = 132,
  kTextAllFiles = 133,
  kTextHelpFirst = 150,
  kTextHelpLast = 155,
  kTextSeekError = 516,  // absent from the table: seek errors show nothing
};

// The English text of an id from the built-in table, or "" when the table lacks it.
const char* BuiltinText(int id);

// The text of an id (translated when an override block supplies one), at most 255
// characters. The result lives in one of eight buffers used in turn, so it stays valid
// for the next seven calls only.
const char* LoadText(int id);

// Message window lines. The format comes from the string table; arguments carry names.
// WriteError counts every line in errorMessageCount; with a null format it only counts.
void WriteInfo(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
void WriteError(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
