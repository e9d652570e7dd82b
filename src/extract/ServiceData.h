// Service blocks that carry more of the entry before them: its security descriptor
// ("ACL") and its alternate data streams ("STM").
#pragma once

#include "base/Types.h"

class ArchiveReader;
struct ExtractOptions;

void restoreServiceData(ExtractOptions& options, ArchiveReader& archive, const char* name,
                        const wchar16* wideName);
