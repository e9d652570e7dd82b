// The two module variants and the execution level their manifests request.
#include "ModuleElevation.h"

#include <algorithm>

namespace vokpack {

namespace {

const char kUserModule[] = "vok-sfx.exe";
const char kAdminModule[] = "vok-sfx-admin.exe";

bool contains(const Bytes& bytes, const std::string& text) {
  return std::search(bytes.begin(), bytes.end(), text.begin(), text.end()) != bytes.end();
}

}  // namespace

ModuleLevel moduleLevelOf(const Bytes& module) {
  if (contains(module, "requestedExecutionLevel level=\"requireAdministrator\"")) return ModuleLevel::kAdmin;
  if (contains(module, "requestedExecutionLevel level=\"asInvoker\"")) return ModuleLevel::kUser;
  return ModuleLevel::kUnknown;
}

std::string moduleForElevation(const std::string& modulePath, Elevation wanted) {
  const size_t slash = modulePath.find_last_of('/');
  const std::string name = slash == std::string::npos ? modulePath : modulePath.substr(slash + 1);
  const std::string folder = slash == std::string::npos ? "" : modulePath.substr(0, slash + 1);
  if (wanted == Elevation::kAdmin && name == kUserModule) return folder + kAdminModule;
  if (wanted == Elevation::kUser && name == kAdminModule) return folder + kUserModule;
  return modulePath;
}

WriterError checkElevation(const Bytes& module, Elevation wanted) {
  const ModuleLevel level = moduleLevelOf(module);
  if (level == ModuleLevel::kUnknown)
    return WriterError::usage("--elevation needs the Windows module (its manifest says which rights it asks for)");
  if (wanted == Elevation::kAdmin && level != ModuleLevel::kAdmin)
    return WriterError::usage(std::string("the module runs with the user's rights; for --elevation admin use ") +
                              kAdminModule);
  if (wanted == Elevation::kUser && level != ModuleLevel::kUser)
    return WriterError::usage(std::string("the module asks for administrator rights; for --elevation user use ") +
                              kUserModule);
  return {};
}

}  // namespace vokpack
