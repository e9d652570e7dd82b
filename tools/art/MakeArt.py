#!/usr/bin/env python3
"""Draws the module's icon (Program.ico) and side picture (SidePicture.bmp).

Both are 16-colour images so that they add little to the module: a parcel with an arrow
pointing down out of it, on a blue gradient. Run it again after changing the drawing;
the outputs are checked in under src/ui/win32, where the module's resources are built.
"""
import os
import struct

PALETTE = [
    (0, 0, 0),        # 0 outline
    (20, 40, 100),    # 1-6 gradient, dark blue to teal
    (25, 55, 120),
    (30, 72, 138),
    (34, 90, 152),
    (38, 110, 164),
    (42, 130, 172),
    (255, 255, 255),  # 7 white
    (214, 160, 84),   # 8 parcel front
    (236, 196, 122),  # 9 parcel top
    (170, 118, 56),   # 10 parcel side
    (120, 200, 90),   # 11 arrow
    (60, 140, 50),    # 12 arrow edge
    (200, 200, 200),  # 13 light grey
    (128, 128, 128),  # 14 grey
    (255, 0, 255),    # 15 transparent key of the icon
]


def parcel(x, y, left, top, size):
    """Colour of a parcel drawn with its front face at (left, top), or None."""
    depth = size // 3
    front_top = top + depth
    if left <= x < left + size and front_top <= y < front_top + size:
        edge = x in (left, left + size - 1) or y in (front_top, front_top + size - 1)
        tape = abs(x - (left + size // 2)) <= max(1, size // 16)
        return 0 if edge else (9 if tape else 8)
    dy = front_top - y
    if 0 < dy <= depth and left + dy <= x < left + size + dy:
        edge = dy == depth or x in (left + dy, left + size + dy - 1)
        return 0 if edge else 9
    dx = x - (left + size - 1)
    if 0 < dx <= depth and front_top - dx <= y < front_top + size - dx:
        edge = dx == depth or y in (front_top - dx, front_top + size - dx - 1)
        return 0 if edge else 10
    return None


def arrow(x, y, cx, top, width, length):
    """Colour of a down arrow whose shaft starts at (cx, top), or None."""
    head = width
    shaft_end = top + length - head
    if top <= y < shaft_end and abs(x - cx) <= width // 4:
        return 12 if abs(x - cx) == width // 4 else 11
    if shaft_end <= y < top + length:
        half = (top + length - y) * width // head
        if abs(x - cx) <= half:
            return 12 if abs(x - cx) >= half - 1 else 11
    return None


def side_picture(x, y, w, h):
    colour = parcel(x, y, 18, 40, 44)
    if colour is None:
        colour = arrow(x, y, 40, 112, 18, 48)
    if colour is None and 176 <= y <= 178 and 12 <= x < w - 12:
        colour = 13
    if colour is None:
        colour = 1 + min(5, y * 6 // h)
    return colour


def icon_pixel(x, y, size):
    scale = size / 32
    colour = arrow(x, y, int(23 * scale), int(12 * scale), max(3, int(7 * scale)),
                   int(19 * scale))
    if colour is None:
        colour = parcel(x, y, int(2 * scale), int(1 * scale), int(17 * scale))
    return 15 if colour is None else colour


def pack_rows(width, height, pixel):
    """4-bit rows, bottom-up, each padded to four bytes."""
    stride = ((width + 7) // 8) * 4
    out = bytearray()
    for y in reversed(range(height)):
        row = bytearray(stride)
        for x in range(width):
            value = pixel(x, y)
            row[x // 2] |= value << (4 if x % 2 == 0 else 0)
        out += row
    return bytes(out)


def mask_rows(size, pixel):
    stride = ((size + 31) // 32) * 4
    out = bytearray()
    for y in reversed(range(size)):
        row = bytearray(stride)
        for x in range(size):
            if pixel(x, y) == 15:
                row[x // 8] |= 0x80 >> (x % 8)
        out += row
    return bytes(out)


def palette_bytes(transparent_black=False):
    out = bytearray()
    for i, (r, g, b) in enumerate(PALETTE):
        if transparent_black and i == 15:
            r, g, b = 0, 0, 0
        out += bytes((b, g, r, 0))
    return bytes(out)


def info_header(width, height, image_size):
    return struct.pack('<IiiHHIIiiII', 40, width, height, 1, 4, 0, image_size, 0, 0, 16, 0)


def write_bitmap(path, width, height):
    bits = pack_rows(width, height, lambda x, y: side_picture(x, y, width, height))
    header = info_header(width, height, len(bits)) + palette_bytes()
    offset = 14 + len(header)
    with open(path, 'wb') as f:
        f.write(b'BM' + struct.pack('<IHHI', offset + len(bits), 0, 0, offset))
        f.write(header + bits)


def write_icon(path, sizes):
    images = []
    for size in sizes:
        def pixel(x, y, size=size):
            value = icon_pixel(x, y, size)
            return 0 if value == 15 else value
        xor = pack_rows(size, size, pixel)
        mask = mask_rows(size, lambda x, y, size=size: icon_pixel(x, y, size))
        images.append(info_header(size, size * 2, len(xor) + len(mask)) +
                      palette_bytes(True) + xor + mask)
    offset = 6 + 16 * len(sizes)
    with open(path, 'wb') as f:
        f.write(struct.pack('<HHH', 0, 1, len(sizes)))
        for size, image in zip(sizes, images):
            f.write(struct.pack('<BBBBHHII', size, size, 16, 0, 1, 4, len(image), offset))
            offset += len(image)
        for image in images:
            f.write(image)


if __name__ == '__main__':
    here = os.path.dirname(os.path.abspath(__file__))
    resources = os.path.join(here, '..', '..', 'src', 'ui', 'win32')
    write_bitmap(os.path.join(resources, 'SidePicture.bmp'), 91, 302)
    write_icon(os.path.join(resources, 'Program.ico'), [32, 16])
