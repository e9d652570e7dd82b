// Service blocks that carry more of the entry before them: its security descriptor
// ("ACL") and its named streams ("STM"). Both exist only on the NT family; elsewhere (the
// POSIX module, the Windows 95 family) the blocks are passed over without a word.
//
// A descriptor is put only on what this run created: a file it extracted or a folder it
// made. A folder that was there before keeps its own security, whatever the archive says.
// The block data is untrusted: a descriptor is handed to the system only when all its
// parts lie inside the block's data, and a stream name only when it names a stream.
#pragma once

#include <stddef.h>

#include "base/Types.h"

class ArchiveReader;
struct ExtractOptions;

// Applies the service block the archive reader has just read to the entry before it, whose
// output names are given; createdByRun tells whether this run made that entry.
void restoreServiceData(ExtractOptions& options, ArchiveReader& archive, const char* name,
                        const wchar16* wideName, bool createdByRun);

// Asks once per process for the privileges that setting a descriptor may need; later
// calls do nothing, even when the first attempt failed.
void enablePrivileges();
// "SeSecurityPrivilege" was granted: the audit list (SACL) of a descriptor is set too.
bool securityPrivilegeHeld();

void applySecurityBlock(ArchiveReader& archive, const char* name, const wchar16* wideName);
void applyStreamBlock(ArchiveReader& archive, const char* name, const wchar16* wideName);

// A stream's path: the target, behind ".\" when it is a single character (so that "a"
// with ":s:$DATA" is not read as drive A), then the stream name. Paths of 1026 units or
// more are refused (false).
constexpr size_t kStreamPathUnits = 1026;
bool makeStreamPath(const wchar16* target, const wchar16* streamName, size_t nameUnits,
                    wchar16 (&path)[kStreamPathUnits]);
