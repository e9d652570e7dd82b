// Which rights an installer asks for: the Windows module comes in two variants that differ
// only in the execution level of their manifests, vok-sfx.exe (the rights of whoever starts
// it) and vok-sfx-admin.exe (administrator rights).
#pragma once

#include <string>

#include "Bytes.h"
#include "WriterError.h"

namespace vokpack {

enum class Elevation { kUser, kAdmin };

// The execution level a module's manifest requests; kUnknown without a manifest level
// (the Linux module, an old module).
enum class ModuleLevel { kUnknown, kUser, kAdmin };
ModuleLevel moduleLevelOf(const Bytes& module);

// The module file for the wanted elevation: the variant beside the given one when the
// given file is named as the other variant, else the given file itself.
std::string moduleForElevation(const std::string& modulePath, Elevation wanted);

// Refuses a module whose manifest asks for another level than the one wanted.
WriterError checkElevation(const Bytes& module, Elevation wanted);

}  // namespace vokpack
