// Checking the side picture and storing it compactly.
#include "SidePicture.h"

#include <algorithm>
#include <map>
#include <vector>

namespace vokpack {

namespace {

constexpr size_t kFileHeaderSize = 14;
constexpr size_t kInfoHeaderSize = 40;
constexpr uint32_t kPlain = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3;
constexpr uint16_t kEnglish = 0x0409;


size_t rowBytes(uint32_t width, uint32_t bits) { return (width * bits + 31) / 32 * 4; }

struct Picture {
  uint32_t headerSize = 0, bits = 0, compression = 0;
  int32_t width = 0, height = 0;
};

std::string kindProblem(const Picture& p) {
  const bool paletteBits = p.bits == 1 || p.bits == 4 || p.bits == 8;
  if (p.compression == kPlain && (paletteBits || p.bits == 16 || p.bits == 24 || p.bits == 32)) return {};
  if ((p.compression == kRle8 && p.bits == 8) || (p.compression == kRle4 && p.bits == 4)) {
    if (p.height < 0) return "a run-length-compressed picture stored top-down";
    return {};
  }
  if (p.compression == kBitFields && (p.bits == 16 || p.bits == 32)) return {};
  return "a BMP picture of " + std::to_string(p.bits) + " bits per pixel with compression " +
         std::to_string(p.compression) + " (the dialogs show plain, palette and run-length BMP pictures)";
}

// The same picture with a palette of 4 or 8 bits per pixel, when it is a plain 24- or
// 32-bit one of at most 256 colours; otherwise the picture as it is.
Bytes withPalette(const Bytes& dib, const Picture& p) {
  if (p.compression != kPlain || (p.bits != 24 && p.bits != 32)) return dib;
  const uint32_t width = uint32_t(p.width), height = uint32_t(p.height < 0 ? -p.height : p.height);
  const size_t stride = rowBytes(width, p.bits), step = p.bits / 8;
  std::map<uint32_t, uint8_t> index;
  std::vector<uint32_t> colours;  // in the order first met, bottom row first
  std::vector<uint8_t> pixels(size_t(width) * height);
  for (uint32_t row = 0; row < height; ++row) {
    const uint32_t stored = p.height < 0 ? height - 1 - row : row;  // rows from the bottom
    for (uint32_t x = 0; x < width; ++x) {
      const size_t at = p.headerSize + stored * stride + x * step;
      const uint32_t bgr = uint32_t(dib[at]) | uint32_t(dib[at + 1]) << 8 | uint32_t(dib[at + 2]) << 16;
      auto found = index.find(bgr);
      if (found == index.end()) {
        if (colours.size() == 256) return dib;
        found = index.emplace(bgr, uint8_t(colours.size())).first;
        colours.push_back(bgr);
      }
      pixels[size_t(row) * width + x] = found->second;
    }
  }
  const uint32_t bits = colours.size() <= 16 ? 4 : 8;
  Bytes out;
  put32(out, kInfoHeaderSize);
  put32(out, width);
  put32(out, height);
  put16(out, 1);
  put16(out, uint16_t(bits));
  put32(out, kPlain);
  put32(out, uint32_t(rowBytes(width, bits) * height));
  put32(out, 0);
  put32(out, 0);
  put32(out, uint32_t(colours.size()));
  put32(out, 0);
  for (uint32_t c : colours) put32(out, c);
  for (uint32_t row = 0; row < height; ++row) {
    Bytes line(rowBytes(width, bits), 0);
    for (uint32_t x = 0; x < width; ++x) {
      const uint8_t v = pixels[size_t(row) * width + x];
      if (bits == 8) line[x] = v;
      else line[x / 2] |= uint8_t(x % 2 ? v : v << 4);
    }
    putBytes(out, line);
  }
  return out;
}

}  // namespace

WriterError sidePictureOf(const Bytes& file, const std::string& name, Bytes& bitmap) {
  const bool png = file.size() >= 8 && file[0] == 0x89 && file[1] == 'P' && file[2] == 'N' && file[3] == 'G';
  if (png) return WriterError::usage(name + " is a PNG picture; the side picture is a BMP file (save it as BMP)");
  if (file.size() < kFileHeaderSize + kInfoHeaderSize || file[0] != 'B' || file[1] != 'M')
    return WriterError::usage(name + " is not a BMP picture");
  const Bytes dib(file.begin() + kFileHeaderSize, file.end());
  Picture p;
  p.headerSize = get32(dib, 0);
  p.width = int32_t(get32(dib, 4));
  p.height = int32_t(get32(dib, 8));
  p.bits = get16(dib, 14);
  p.compression = get32(dib, 16);
  if (p.headerSize < kInfoHeaderSize || p.headerSize > dib.size())
    return WriterError::usage(name + " is a BMP picture of a kind the dialogs cannot show (header of " +
                              std::to_string(p.headerSize) + " bytes)");
  const std::string problem = kindProblem(p);
  if (!problem.empty()) return WriterError::usage(name + " is " + problem);
  const int32_t height = p.height < 0 ? -p.height : p.height;
  if (p.width != kSidePictureWidth || height != kSidePictureHeight)
    return WriterError::usage(name + " is " + std::to_string(p.width) + " x " + std::to_string(height) +
                              " pixels; the side picture must be " + std::to_string(kSidePictureWidth) + " x " +
                              std::to_string(kSidePictureHeight) + " pixels");
  // Palette entries and bit masks follow the header; the rows start where the file
  // header says, and follow the table directly in the resource.
  const uint32_t used = get32(dib, 32);
  const uint64_t entries = p.bits <= 8 ? (used ? used : 1u << p.bits) : used;
  const uint64_t table = 4 * entries + (p.compression == kBitFields && p.headerSize == kInfoHeaderSize ? 12 : 0);
  const uint64_t rows = p.compression == kPlain || p.compression == kBitFields
                            ? rowBytes(uint32_t(p.width), p.bits) * uint64_t(height)
                            : get32(dib, 20);
  const uint32_t rowsAt = get32(file, 10);
  if (p.headerSize + table > dib.size() || rowsAt < kFileHeaderSize + p.headerSize + table || rowsAt > file.size() ||
      file.size() - rowsAt < rows || rows == 0)
    return WriterError::usage(name + " is cut short: its palette or rows need more bytes than it holds");
  bitmap.assign(dib.begin(), dib.begin() + p.headerSize + table);
  bitmap.insert(bitmap.end(), file.begin() + rowsAt, file.begin() + rowsAt + rows);
  if (p.headerSize == kInfoHeaderSize && table == 0) bitmap = withPalette(bitmap, p);
  return {};
}

void replaceBitmap(ResourceTree& tree, uint16_t number, Bytes bitmap) {
  const Resource* old = tree.find(kResourceBitmap, number);
  const uint16_t language = old ? old->language : kEnglish;
  tree.remove(kResourceBitmap, number);
  tree.put(Resource{ResourceKey::number(kResourceBitmap), ResourceKey::number(number), language, 0, std::move(bitmap)});
}

}  // namespace vokpack
