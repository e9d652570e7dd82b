// Before an entry is written: free its name when it is only the short alias of another
// file, ask whether to replace what exists, then create the output (or, for a folder
// entry, delete the file in its way).
#pragma once

#include "base/Types.h"

class DiskFile;

// out null: a folder entry. name (kNameSize bytes) may be renamed in place; the wide name
// (may be null) is emptied when the narrow one changes. True when the output was created
// (file) or the blocking file deleted (folder).
bool prepareOutput(DiskFile* out, char* name, uint32_t dosTime, int64_t unpackedSize, bool* skipped,
                   wchar16* wideName);

// True when an existing file that owned name as its short alias got another alias.
bool resolveShortNameClash(const char* name, const wchar16* wideName);

bool fileExists(const char* name, const wchar16* wideName);
void clearAttributes(const char* name, const wchar16* wideName);
bool deleteByName(const char* name, const wchar16* wideName);
