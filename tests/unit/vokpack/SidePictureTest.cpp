// The side picture: pictures of the frame's size are taken (few-colour ones with a
// palette, looking the same), others are refused with the sizes or the kind named.
#include <gtest/gtest.h>

#include <functional>

#include "SidePicture.h"
#include "TestPrograms.h"

namespace {

using vokpack::Bytes;
using vokpack::get16;
using vokpack::get32;

using Pixel = std::function<uint32_t(int x, int y)>;  // 0xRRGGBB, y from the top

Bytes bmp24(int width, int height, const Pixel& pixel, bool topDown = false) {
  const size_t stride = (size_t(width) * 3 + 3) / 4 * 4;
  Bytes rows;
  for (int row = 0; row < height; ++row) {
    const int y = topDown ? row : height - 1 - row;
    Bytes line(stride, 0);
    for (int x = 0; x < width; ++x) {
      const uint32_t c = pixel(x, y);
      line[size_t(x) * 3] = uint8_t(c);
      line[size_t(x) * 3 + 1] = uint8_t(c >> 8);
      line[size_t(x) * 3 + 2] = uint8_t(c >> 16);
    }
    vokpack::putBytes(rows, line);
  }
  Bytes f = {'B', 'M'};
  vokpack::put32(f, uint32_t(54 + rows.size()));
  vokpack::put32(f, 0);
  vokpack::put32(f, 54);
  vokpack::put32(f, 40);
  vokpack::put32(f, uint32_t(width));
  vokpack::put32(f, uint32_t(topDown ? -height : height));
  vokpack::put16(f, 1);
  vokpack::put16(f, 24);
  for (int i = 0; i < 6; ++i) vokpack::put32(f, 0);
  vokpack::putBytes(f, rows);
  return f;
}

// The colour of a pixel of a bitmap resource of 4, 8 or 24 bits (bottom-up rows).
uint32_t colourAt(const Bytes& dib, int x, int y) {
  const uint32_t width = get32(dib, 4), height = get32(dib, 8), bits = get16(dib, 14);
  const uint32_t colours = bits <= 8 ? (get32(dib, 32) ? get32(dib, 32) : 1u << bits) : 0;
  const size_t stride = (width * bits + 31) / 32 * 4;
  const size_t row = 40 + 4 * colours + (height - 1 - uint32_t(y)) * stride;
  if (bits == 24) return get32(dib, row + size_t(x) * 3) & 0xFFFFFF;
  const uint32_t index = bits == 8 ? dib[row + size_t(x)] : (dib[row + size_t(x) / 2] >> (x % 2 ? 0 : 4)) & 15;
  return get32(dib, 40 + 4 * index) & 0xFFFFFF;
}

TEST(SidePicture, FewColoursGetAPaletteAndLookTheSame) {
  const Pixel bands = [](int, int y) { return y < 100 ? 0x0000FFu : y < 200 ? 0x00C800u : 0xC80000u; };
  const Pixel ramp = [](int x, int y) { return uint32_t(x * 2) << 16 | uint32_t(y) % 200 << 8 | 7; };
  const Pixel many = [](int x, int y) { return uint32_t(x) << 16 | uint32_t(y); };
  struct Case {
    const char* what;
    Pixel pixel;
    uint16_t bits;
    bool topDown;
  };
  const Case cases[] = {
      {"three colours", bands, 4, false},
      {"three colours, top-down rows", bands, 4, true},
      {"about two hundred colours", [](int, int y) { return uint32_t(y) % 200; }, 8, false},
      {"thousands of colours", many, 24, false},
      {"a ramp of thousands", ramp, 24, false},
  };
  for (const Case& c : cases) {
    Bytes dib;
    ASSERT_FALSE(vokpack::sidePictureOf(bmp24(91, 302, c.pixel, c.topDown), "side.bmp", dib)) << c.what;
    EXPECT_EQ(get16(dib, 14), c.bits) << c.what;
    EXPECT_EQ(get32(dib, 8), 302u) << c.what;  // stored bottom-up
    for (int y : {0, 99, 100, 150, 201, 301})
      for (int x : {0, 1, 45, 90}) ASSERT_EQ(colourAt(dib, x, y), c.pixel(x, y)) << c.what << " at " << x << "," << y;
  }
  Bytes threeColours;
  ASSERT_FALSE(vokpack::sidePictureOf(bmp24(91, 302, bands), "side.bmp", threeColours));
  EXPECT_LT(threeColours.size(), bmp24(91, 302, bands).size() / 5);
}

TEST(SidePicture, OtherSizesAndKindsAreRefused) {
  const Pixel black = [](int, int) { return 0u; };
  Bytes rle = bmp24(91, 302, black, true);
  vokpack::poke16(rle, 28, 8);  // 8 bits per pixel
  vokpack::poke16(rle, 30, 1);  // run-length compressed
  Bytes cut = bmp24(91, 302, black);
  cut.resize(cut.size() - 10);
  Bytes jpeg = bmp24(91, 302, black);
  vokpack::poke16(jpeg, 30, 4);
  struct Case {
    const char* what;
    Bytes file;
    const char* message;
  };
  const Case cases[] = {
      {"one pixel wider", bmp24(92, 302, black), "side.bmp is 92 x 302 pixels; the side picture must be 91 x 302"},
      {"half the height", bmp24(91, 151, black), "side.bmp is 91 x 151 pixels"},
      {"a PNG picture", Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}, "a PNG picture"},
      {"not a picture", Bytes(100, 'x'), "side.bmp is not a BMP picture"},
      {"rows cut short", cut, "cut short"},
      {"run-length rows stored top-down", rle, "stored top-down"},
      {"a JPEG inside a BMP", jpeg, "compression 4"},
  };
  for (const Case& c : cases) {
    Bytes dib;
    const vokpack::WriterError e = vokpack::sidePictureOf(c.file, "side.bmp", dib);
    ASSERT_TRUE(e) << c.what;
    EXPECT_NE(e.message.find(c.message), std::string::npos) << c.what << ": " << e.message;
  }
}

}  // namespace
