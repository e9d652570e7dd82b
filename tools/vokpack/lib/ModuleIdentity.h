// The installer's identity in a copy of the Windows module: its program icon, its side
// picture and its version information, written into the module's resources. The module
// given is never changed; the copy goes in front of the archive.
#pragma once

#include <optional>
#include <string>

#include "Bytes.h"
#include "LanguageIds.h"
#include "VersionInfo.h"
#include "WriterError.h"

namespace vokpack {

// The module's icon group and side picture, as its resources number them.
constexpr uint16_t kModuleIconGroup = 100;
constexpr uint16_t kModuleSidePicture = 101;

struct IdentityRequest {
  std::string iconName, sidePictureName;  // file names, for messages
  std::optional<Bytes> icon;              // an icon file
  std::optional<Bytes> sidePicture;       // a BMP file
  VersionInfo version;
  uint16_t language = kLanguageEnglishUs;  // of the version information

  bool any() const { return icon || sidePicture || !version.empty(); }
};

// What the new resources take in the module, for the size report of the installer.
struct IdentitySizes {
  size_t icon = 0, sidePicture = 0, version = 0;
};

// The module with the requested resources in place of its own. Every input is checked
// before anything is built.
WriterError applyIdentity(const Bytes& module, const IdentityRequest& request, Bytes& out, IdentitySizes& sizes);

}  // namespace vokpack
