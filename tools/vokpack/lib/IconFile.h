// An icon file (.ico) made into the module's program icon: each image of the file becomes
// an icon resource as it is (PNG-compressed images included), and the icon group that
// names them replaces the module's group.
#pragma once

#include <string>
#include <vector>

#include "Bytes.h"
#include "ResourceTree.h"
#include "WriterError.h"

namespace vokpack {

struct IconImage {
  uint8_t width = 0, height = 0;  // 0 stands for 256
  uint8_t colourCount = 0;
  uint16_t planes = 0, bitCount = 0;
  Bytes data;  // a device-independent bitmap with its mask, or a PNG file
};

// Reads and checks an icon file: its directory, and that each image is a bitmap or PNG
// of the size its directory entry gives.
WriterError readIconFile(const Bytes& file, const std::string& name, std::vector<IconImage>& images);

// Replaces the icon group `group` (and the images it named) by these images, in the
// language of the old group.
void replaceIconGroup(ResourceTree& tree, uint16_t group, const std::vector<IconImage>& images);

}  // namespace vokpack
