// The picture beside the start and licence dialogs, from a BMP file.
//
// The dialogs show the picture at its own size in a frame made for 91 x 302 pixels; a
// picture of another size would be cut or leave a gap, so it is refused with the size
// expected (scaling would blur a picture its author drew for that frame). A picture of
// 24 or 32 bits per pixel that uses at most 256 colours is stored with a palette of 4 or
// 8 bits per pixel: it looks the same and takes a third or less of the room.
#pragma once

#include <string>

#include "Bytes.h"
#include "ResourceTree.h"
#include "WriterError.h"

namespace vokpack {

constexpr int32_t kSidePictureWidth = 91;
constexpr int32_t kSidePictureHeight = 302;

// The bitmap resource (the file without its 14-byte file header) of a checked picture.
WriterError sidePictureOf(const Bytes& file, const std::string& name, Bytes& bitmap);

// Replaces bitmap `number` of the tree, in the language of the old one.
void replaceBitmap(ResourceTree& tree, uint16_t number, Bytes bitmap);

}  // namespace vokpack
