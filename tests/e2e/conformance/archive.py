"""Archive blocks: the signature, main, file, service, end and other blocks, each header
sealed with the low 16 bits of the CRC-32 of its bytes from offset 2."""
import struct
import zlib

SIGNATURE = b"Vok!\x1a\x07\x00"
DOS_TIME = (2021 - 1980) << 25 | 6 << 21 | 15 << 16 | 12 << 11 | 30 << 5  # 2021-06-15 12:30:00


def crc32(data):
    return zlib.crc32(data) & 0xFFFFFFFF


def seal(header, crc_end=None):
    """Puts the header CRC in place: over bytes 2 up to crc_end (the whole header)."""
    header = bytearray(header)
    struct.pack_into("<H", header, 0, crc32(bytes(header[2:crc_end])) & 0xFFFF)
    return bytes(header)


def block(kind, flags, body, crc_end=None):
    header = struct.pack("<HBHH", 0, kind, flags, 7 + len(body)) + body
    return seal(header, crc_end)


def main_block(flags=0, old_comment=None):
    """flags 0x0002 puts an old-style comment block (type 0x75) inside the main block; the
    main CRC then covers only its first 13 bytes."""
    body = struct.pack("<HI", 0, 0)
    if old_comment is None:
        return block(0x73, flags, body)
    text = old_comment
    inner = block(0x75, 0, struct.pack("<HBBH", len(text), 15, 0x30, crc32(text) & 0xFFFF)) + text
    return block(0x73, flags | 0x0002, body + inner, crc_end=13)


def file_block(name, packed, unpacked=b"", *, crc=None, unpacked_size=None, method=0x33,
               version=29, flags=0, host=2, attributes=0x20, kind=0x74, extra=b"",
               large=False, unicode_part=None):
    """A file (or service, kind 0x7A) block and its packed data. crc defaults to the CRC of
    unpacked; unicode_part (bytes after a zero) makes a name of two forms (flag 0x0200)."""
    name_field = name.encode() if isinstance(name, str) else name
    if unicode_part is not None:
        name_field += b"\0" + unicode_part
        flags |= 0x0200
    size = len(unpacked) if unpacked_size is None else unpacked_size
    if crc is None:
        crc = crc32(unpacked)
    flags |= 0x8000 | (0x0100 if large else 0)
    body = struct.pack("<IIBIIBBHI", len(packed) & 0xFFFFFFFF, size & 0xFFFFFFFF, host, crc,
                       DOS_TIME, version, method, len(name_field), attributes)
    if large:
        body += struct.pack("<II", len(packed) >> 32, size >> 32)
    body += name_field + extra
    return block(kind, flags, body) + packed


def service_block(name, data, attributes=0, extra=b""):
    return file_block(name, data, data, method=0x30, kind=0x7A, attributes=attributes, extra=extra)


def generic_block(kind, flags=0, data=None):
    """A block of another type; with data, flag 0x8000 and its 4-byte size."""
    if data is None:
        return block(kind, flags, b"")
    return block(kind, flags | 0x8000, struct.pack("<I", len(data))) + data


def end_block(flags=0, archive_crc=None, volume=None, zero_tail=False):
    body = b""
    if archive_crc is not None:
        flags |= 0x0002
        body += struct.pack("<I", archive_crc)
    if volume is not None:
        flags |= 0x0008
        body += struct.pack("<H", volume)
    if zero_tail:
        flags |= 0x0004
        body += b"\0" * 7
    return block(0x7B, flags, body)


def archive(*blocks, main_flags=0, old_comment=None):
    return SIGNATURE + main_block(main_flags, old_comment) + b"".join(blocks)
