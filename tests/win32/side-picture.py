#!/usr/bin/env python3
"""The side picture of the dialog tests, and the check of a screenshot against it.

  side-picture.py make PICTURE.bmp
      writes a 91 x 302 picture of 24 bits per pixel with 64 colours (bands of a
      gradient crossed by a checker pattern), which vokpack stores with a palette
  side-picture.py icon ICON.ico
      writes an icon of 16 and 32 pixels (orange with a white square), for the title bar
      in the screenshots
  side-picture.py compare SCREEN.bmp X,Y,W,H PICTURE.bmp
      compares the screen's rectangle (as vok-driver's screenshot and screenrect give
      them) with the picture, pixel by pixel; prints the count of pixels that differ and
      fails when there is any or the sizes differ
"""
import struct
import sys

WIDTH, HEIGHT = 91, 302


def colour(x, y):
    band = y * 16 // HEIGHT
    check = ((x // 8) + (y // 8)) % 2
    quarter = x * 2 // WIDTH
    return (band * 16, 40 + 120 * check, 60 + 150 * quarter)  # red, green, blue


def write_bmp(path, width, height, pixel):
    stride = (width * 3 + 3) // 4 * 4
    rows = bytearray()
    for y in reversed(range(height)):
        row = bytearray(stride)
        for x in range(width):
            r, g, b = pixel(x, y)
            row[3 * x:3 * x + 3] = bytes((b, g, r))
        rows += row
    header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(rows), 0, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"BM" + struct.pack("<IHHI", 54 + len(rows), 0, 0, 54) + header + rows)


def write_icon(path):
    images = []
    for size in (16, 32):
        rows = b"".join(bytes((255, 255, 255, 255)) if size // 4 <= x < 3 * size // 4 and size // 4 <= y < 3 * size // 4
                        else bytes((0, 140, 255, 255)) for y in range(size) for x in range(size))
        mask = bytes((size + 31) // 32 * 4 * size)
        header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, 32, 0, len(rows) + len(mask), 0, 0, 0, 0)
        images.append((size, header + rows + mask))
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in images:
        out += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    with open(path, "wb") as f:
        f.write(out + b"".join(data for _, data in images))


def read_bmp(path):
    """(width, height, pixel(x, y) -> (r, g, b)) of a 24-bit BMP, y from the top."""
    data = open(path, "rb").read()
    offset = struct.unpack_from("<I", data, 10)[0]
    width, height, _, bits = struct.unpack_from("<iiHH", data, 18)
    if bits != 24:
        sys.exit(f"{path}: {bits} bits per pixel, expected 24")
    stride = (width * 3 + 3) // 4 * 4
    top_down = height < 0
    height = abs(height)

    def pixel(x, y):
        row = y if top_down else height - 1 - y
        at = offset + row * stride + 3 * x
        b, g, r = data[at:at + 3]
        return (r, g, b)
    return width, height, pixel


def compare(screen, rect, picture):
    x0, y0, w, h = (int(v) for v in rect.split(","))
    pw, ph, expected = read_bmp(picture)
    sw, sh, shown = read_bmp(screen)
    if (w, h) != (pw, ph):
        print(f"the picture control is {w} x {h}, the picture {pw} x {ph}")
        return 1
    if x0 < 0 or y0 < 0 or x0 + w > sw or y0 + h > sh:
        print(f"the control at {rect} is not on the {sw} x {sh} screen")
        return 1
    differ = [(x, y) for y in range(h) for x in range(w) if shown(x0 + x, y0 + y) != expected(x, y)]
    print(f"{len(differ)} of {w * h} pixels differ")
    for x, y in differ[:5]:
        print(f"  at {x},{y}: shown {shown(x0 + x, y0 + y)}, expected {expected(x, y)}")
    return 1 if differ else 0


if __name__ == "__main__":
    if sys.argv[1:2] == ["make"] and len(sys.argv) == 3:
        write_bmp(sys.argv[2], WIDTH, HEIGHT, colour)
    elif sys.argv[1:2] == ["icon"] and len(sys.argv) == 3:
        write_icon(sys.argv[2])
    elif sys.argv[1:2] == ["compare"] and len(sys.argv) == 5:
        sys.exit(compare(*sys.argv[2:5]))
    else:
        sys.exit(__doc__)
