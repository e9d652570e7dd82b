// Icon files and the module's icon group.
#include "IconFile.h"

#include <algorithm>

namespace vokpack {

namespace {

constexpr size_t kIconDirectorySize = 6;
constexpr size_t kFileEntrySize = 16;   // in the file: ends with the image's offset
constexpr size_t kGroupEntrySize = 14;  // in the group: ends with the image's resource number
constexpr uint16_t kEnglish = 0x0409;
const uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

uint32_t big32(const Bytes& b, size_t at) {
  return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

bool isPng(const Bytes& data) { return data.size() >= 8 && std::equal(kPngSignature, kPngSignature + 8, data.begin()); }

uint32_t pixels(uint8_t entrySize) { return entrySize ? entrySize : 256; }

// The image matches its entry: a PNG's header chunk or a bitmap's header (whose height
// counts the colour rows and the mask rows) gives the same size.
std::string checkImage(IconImage& image) {
  const Bytes& d = image.data;
  const uint32_t w = pixels(image.width), h = pixels(image.height);
  if (isPng(d)) {
    if (d.size() < 24 || big32(d, 12) != 0x49484452) return "a PNG image without its header chunk";
    if (big32(d, 16) != w || big32(d, 20) != h) return "a PNG image whose size differs from its entry";
    if (image.bitCount == 0) image.bitCount = 32;
    return {};
  }
  if (d.size() < 40 || get32(d, 0) < 40) return "an image that is neither a bitmap nor PNG";
  const uint16_t bits = get16(d, 14);
  if (get32(d, 4) != w || get32(d, 8) != 2 * h) return "a bitmap image whose size differs from its entry";
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
    return "a bitmap image of " + std::to_string(bits) + " bits per pixel";
  if (get32(d, 16) != 0) return "a compressed bitmap image (icons hold plain bitmaps or PNG)";
  if (image.bitCount == 0) image.bitCount = bits;
  if (image.planes == 0) image.planes = 1;
  return {};
}

}  // namespace

WriterError readIconFile(const Bytes& file, const std::string& name, std::vector<IconImage>& images) {
  const auto refuse = [&](const std::string& why) { return WriterError::usage(name + " is not an icon file: " + why); };
  if (file.size() < kIconDirectorySize || get16(file, 0) != 0 || get16(file, 2) != 1)
    return refuse("it does not start with an icon directory");
  const size_t count = get16(file, 4);
  if (count == 0) return refuse("it holds no image");
  if ((file.size() - kIconDirectorySize) / kFileEntrySize < count) return refuse("its directory is cut short");
  images.clear();
  for (size_t i = 0; i < count; ++i) {
    const size_t at = kIconDirectorySize + i * kFileEntrySize;
    IconImage image;
    image.width = file[at];
    image.height = file[at + 1];
    image.colourCount = file[at + 2];
    image.planes = get16(file, at + 4);
    image.bitCount = get16(file, at + 6);
    const uint32_t size = get32(file, at + 8), offset = get32(file, at + 12);
    if (size == 0 || offset > file.size() || file.size() - offset < size)
      return refuse("image " + std::to_string(i + 1) + " lies outside the file");
    image.data.assign(file.begin() + offset, file.begin() + offset + size);
    const std::string bad = checkImage(image);
    if (!bad.empty()) return refuse("image " + std::to_string(i + 1) + " is " + bad);
    images.push_back(std::move(image));
  }
  return {};
}

void replaceIconGroup(ResourceTree& tree, uint16_t group, const std::vector<IconImage>& images) {
  uint16_t language = kEnglish;
  if (const Resource* old = tree.find(kResourceGroupIcon, group)) {
    language = old->language;
    const Bytes d = old->data;  // a copy: the removals below move the resources
    const size_t count = d.size() >= kIconDirectorySize ? get16(d, 4) : 0;
    for (size_t i = 0; i < count && kIconDirectorySize + (i + 1) * kGroupEntrySize <= d.size(); ++i)
      tree.remove(kResourceIcon, get16(d, kIconDirectorySize + i * kGroupEntrySize + 12));
  }
  tree.remove(kResourceGroupIcon, group);
  Resource directory{ResourceKey::number(kResourceGroupIcon), ResourceKey::number(group), language, 0, {}};
  put16(directory.data, 0);
  put16(directory.data, 1);
  put16(directory.data, uint16_t(images.size()));
  for (const IconImage& image : images) {
    const uint16_t number = tree.freeNumber(kResourceIcon);
    put8(directory.data, image.width);
    put8(directory.data, image.height);
    put8(directory.data, image.colourCount);
    put8(directory.data, 0);
    put16(directory.data, image.planes);
    put16(directory.data, image.bitCount);
    put32(directory.data, uint32_t(image.data.size()));
    put16(directory.data, number);
    tree.put(Resource{ResourceKey::number(kResourceIcon), ResourceKey::number(number), language, 0, image.data});
  }
  tree.put(std::move(directory));
}

}  // namespace vokpack
