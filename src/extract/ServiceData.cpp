// Security descriptors and streams are applied by the Windows build only; until their
// readers exist the blocks are passed over, as on systems outside the NT family.
#include "extract/ServiceData.h"

void restoreServiceData(ExtractOptions&, ArchiveReader&, const char*, const wchar16*) {}
