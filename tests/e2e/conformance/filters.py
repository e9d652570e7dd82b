"""Filter definitions and filter code: the definition's header byte and body, a small
assembler for the filter machine's bytecode, the standard programs (known to a decoder
by their length and CRC-32 alone, so any code of that length and CRC is one), and the
forward transforms whose undoing the standard filters are."""
import struct

from .archive import crc32
from .bits import BitWriter

# ---- definitions ------------------------------------------------------------------------

class Filter:
    """One definition. number: None keeps the previous filter number, 0 discards all
    definitions, n + 1 selects filter n. code: bytecode of a new filter."""

    def __init__(self, start=0, length=None, number=None, code=None, registers=None,
                 data=None, plus258=False):
        body = BitWriter()
        header = 0
        if number is not None:
            header |= 0x80
            body.number(number)
        if plus258:
            header |= 0x40
            start -= 258
        body.number(start)
        if length is not None:
            header |= 0x20
            body.number(length)
        if registers:
            header |= 0x10
            mask = sum(1 << r for r in registers)
            body.put(mask, 7)
            for r in sorted(registers):
                body.number(registers[r])
        if code is not None:
            body.number(len(code))
            for b in code:
                body.put(b, 8)
        if data is not None:
            header |= 0x08
            body.number(len(data))
            for b in data:
                body.put(b, 8)
        self.body = body.data()
        n = len(self.body)
        if n <= 6:
            header |= n - 1
        elif n < 7 + 256:
            header |= 6
        else:
            header |= 7
        self.header = header

    def lz_bits(self):
        """(value, bit count) pairs after main code 257."""
        out = [(self.header, 8)]
        n = len(self.body)
        if self.header & 7 == 6:
            out.append((n - 7, 8))
        elif self.header & 7 == 7:
            out.append((n, 16))
        return out + [(b, 8) for b in self.body]

    def ppm_bytes(self):
        """The bytes coded through the PPM model after escape code 3."""
        out = [self.header]
        n = len(self.body)
        if self.header & 7 == 6:
            out.append(n - 7)
        elif self.header & 7 == 7:
            out += [n >> 8, n & 0xFF]
        return bytes(out) + self.body


# ---- bytecode ---------------------------------------------------------------------------

OPS = {"mov": 0, "cmp": 1, "add": 2, "sub": 3, "jz": 4, "jnz": 5, "inc": 6, "dec": 7,
       "jmp": 8, "xor": 9, "and": 10, "or": 11, "test": 12, "js": 13, "jns": 14, "jb": 15,
       "jbe": 16, "ja": 17, "jae": 18, "push": 19, "pop": 20, "call": 21, "ret": 22,
       "not": 23, "shl": 24, "shr": 25, "sar": 26, "neg": 27, "movzx": 32, "movsx": 33,
       "xchg": 34, "mul": 35, "div": 36}
BYTE_MODE = {"mov", "cmp", "add", "sub", "inc", "dec", "xor", "and", "or", "test", "not",
             "shl", "shr", "sar", "neg", "xchg", "mul", "div"}
JUMPS = {"jz", "jnz", "jmp", "js", "jns", "jb", "jbe", "ja", "jae", "call"}


def assemble(program):
    """program: [(op, byte_mode, operands...)], operands ('r', n) | ('i', v) | ('m', r)
    (memory at register r) | ('mb', r, base) | ('a', address); a jump's ('i', t) is the
    absolute instruction index t. Returns the bytecode, its first byte the XOR of the rest."""
    w = BitWriter()
    w.put(0, 1)  # no static data
    for op, byte_mode, *operands in program:
        code = OPS[op]
        if code < 8:
            w.put(code, 4)
        else:
            w.put(code + 24, 6)
        if op in BYTE_MODE:
            w.put(1 if byte_mode else 0, 1)
        for kind, *v in operands:
            if kind == "r":
                w.put(8 | v[0], 4)
            elif kind == "i":
                w.put(0, 2)
                value = v[0] + 256 if op in JUMPS else v[0]
                if byte_mode:
                    w.put(value, 8)
                else:
                    w.number(value)
            elif kind == "m":
                w.put(0b010000 | v[0], 6)
            elif kind == "mb":
                w.put(0b0110000 | v[0], 7)
                w.number(v[1])
            elif kind == "a":
                w.put(0b0111, 4)
                w.number(v[0])
    body = w.data()
    check = 0
    for b in body:
        check ^= b
    return bytes([check]) + body


# Adds a key byte to every byte of the block, in place (r4 holds the block size).
def add_key_program(key):
    return assemble([
        ("mov", False, ("r", 0), ("i", 0)),
        ("cmp", False, ("r", 0), ("r", 4)),       # 1
        ("jae", False, ("i", 6)),
        ("add", True, ("m", 0), ("i", key)),
        ("inc", False, ("r", 0)),
        ("jmp", False, ("i", 1)),
    ])


def forced_code(length, crc):
    """Code of `length` bytes whose first byte is the XOR of the others and whose CRC-32 is
    crc: a decoder takes it for the standard program of that length and CRC. Six bytes
    are solved for over GF(2) (both conditions are affine in the bits)."""
    base = bytearray(b"conformance-standard-filter-" * 8)[:length]
    free = [(i, bit) for i in range(1, 7) for bit in range(8)]

    def value(m):
        check = 0
        for b in m[1:]:
            check ^= b
        return crc32(bytes(m)) | ((m[0] ^ check) << 32)

    target = crc
    v0 = value(base)
    columns = []
    for i, bit in free:
        m = bytearray(base)
        m[i] ^= 1 << bit
        columns.append(value(m) ^ v0)
    # Solve sum(x_k * columns[k]) = v0 ^ target over 40 bits.
    rows = []  # (pivot column vector, combination mask)
    want = v0 ^ target
    basis = {}
    for k, col in enumerate(columns):
        combo = 1 << k
        for bit in range(39, -1, -1):
            if not (col >> bit) & 1:
                continue
            if bit in basis:
                col ^= basis[bit][0]
                combo ^= basis[bit][1]
            else:
                basis[bit] = (col, combo)
                break
    combo = 0
    for bit in range(39, -1, -1):
        if (want >> bit) & 1:
            assert bit in basis, "no solution"
            want ^= basis[bit][0]
            combo ^= basis[bit][1]
    m = bytearray(base)
    for k, (i, bit) in enumerate(free):
        if (combo >> k) & 1:
            m[i] ^= 1 << bit
    assert value(m) == target
    return bytes(m)


X86_CALLS = forced_code(53, 0xAD576887)
DELTA = forced_code(29, 0x0E06077D)
IA64 = forced_code(120, 0x3769893F)
RGB = forced_code(149, 0x1C2C5DC8)
AUDIO = forced_code(216, 0xBC85E701)


# ---- forward transforms -----------------------------------------------------------------

def delta_encode(data, channels):
    out = bytearray()
    for c in range(channels):
        prev = 0
        for i in range(c, len(data), channels):
            out.append((prev - data[i]) & 0xFF)
            prev = data[i]
    return bytes(out)


def delta_decode(data, channels):
    out = bytearray(len(data))
    q = 0
    for c in range(channels):
        prev = 0
        for i in range(c, len(data), channels):
            prev = (prev - data[q]) & 0xFF
            q += 1
            out[i] = prev
    return bytes(out)


def x86_decode(data, file_offset):
    mem = bytearray(data)
    p = 0
    while p < len(mem) - 4:
        b = mem[p]
        p += 1
        if b == 0xE8:
            offset = (p + file_offset) & 0xFFFFFFFF
            a = struct.unpack_from("<i", mem, p)[0]
            if a < 0:
                if (a + offset) & 0x80000000 == 0:
                    struct.pack_into("<I", mem, p, (a + 0x1000000) & 0xFFFFFFFF)
            elif a < 0x1000000:
                struct.pack_into("<I", mem, p, (a - offset) & 0xFFFFFFFF)
            p += 4
    return bytes(mem)


def x86_encode(data, file_offset):
    """Call addresses made absolute, as a writer of the x86 filter does; checked against
    the decoding rule."""
    mem = bytearray(data)
    p = 0
    while p < len(mem) - 4:
        b = mem[p]
        p += 1
        if b == 0xE8:
            offset = (p + file_offset) & 0xFFFFFFFF
            r = struct.unpack_from("<i", mem, p)[0]
            if -offset <= r < 0x1000000 - offset:
                struct.pack_into("<i", mem, p, r + offset)
            p += 4
    out = bytes(mem)
    assert x86_decode(out, file_offset) == bytes(data)
    return out


# ---- what the standard filters make of a block --------------------------------------------

IA64_SLOT_MASKS = (4, 4, 6, 6, 0, 0, 7, 7, 4, 4, 0, 0, 4, 4, 0, 0)


def _field(mem, at, q, k):
    word = int.from_bytes(mem[at + q // 8:at + q // 8 + 4], "little")
    return (word >> (q % 8)) & ((1 << k) - 1)


def _set_field(mem, at, q, k, v):
    start = at + q // 8
    word = int.from_bytes(mem[start:start + 4], "little")
    mask = ((1 << k) - 1) << (q % 8)
    word = (word & ~mask) | (v << (q % 8))
    mem[start:start + 4] = word.to_bytes(4, "little")


def ia64_decode(data, file_offset):
    """Branch targets in 16-byte bundles made relative to the bundle's number again."""
    mem = bytearray(data)
    f = (file_offset & 0xFFFFFFFF) >> 4
    p = 0
    while p < len(mem) - 21:
        t = (mem[p] & 0x1F) - 16
        if t >= 0:
            for i in range(3):
                if IA64_SLOT_MASKS[t] >> i & 1:
                    s = 41 * i + 5
                    if _field(mem, p, s + 37, 4) == 5:
                        v = _field(mem, p, s + 13, 20)
                        _set_field(mem, p, s + 13, 20, (v - f) & 0xFFFFF)
        f += 1
        p += 16
    return bytes(mem)


def rgb_decode(src, width, green_at):
    """Pixels predicted from left, upper and upper-left neighbours per channel, then the
    green channel added back to red and blue."""
    n = len(src)
    w = width - 3
    dst = bytearray(n)
    q = 0
    for c in range(3):
        prev = 0
        for i in range(c, n, 3):
            pred = prev
            if i - w >= 3:
                up, ul = dst[i - w], dst[i - w - 3]
                full = prev + up - ul
                pa, pb, pc = abs(full - prev), abs(full - up), abs(full - ul)
                pred = prev if pa <= pb and pa <= pc else up if pb <= pc else ul
            dst[i] = (pred - src[q]) & 0xFF
            q += 1
            prev = dst[i]
    for i in range(green_at, n - 2, 3):
        g = dst[i + 1]
        dst[i] = (dst[i] + g) & 0xFF
        dst[i + 2] = (dst[i + 2] + g) & 0xFF
    return bytes(dst)


def _signed8(v):
    v &= 0xFF
    return v - 256 if v >= 128 else v


def audio_decode(src, channels):
    """Per channel, a prediction from the last three deltas with weights that follow the
    smallest of seven error sums every 32 bytes."""
    n = len(src)
    dst = bytearray(n)
    q = 0
    for c in range(channels):
        prev_byte = prev_delta = d1 = d2 = d3 = 0
        weights = [0, 0, 0]
        errors = [0] * 7
        for j, i in enumerate(range(c, n, channels)):
            d3, d2, d1 = d2, prev_delta - d1, prev_delta
            w1, w2, w3 = weights
            pred = ((8 * prev_byte + w1 * d1 + w2 * d2 + w3 * d3) >> 3) & 0xFF
            cur = src[q]
            q += 1
            out = (pred - cur) & 0xFF
            dst[i] = out
            prev_delta = _signed8(out - prev_byte)
            prev_byte = out
            d = _signed8(cur) * 8
            for k, e in enumerate((d, d - d1, d + d1, d - d2, d + d2, d - d3, d + d3)):
                errors[k] += abs(e)
            if j % 32 == 0:
                best = errors.index(min(errors))
                errors = [0] * 7
                if best:
                    k, up = (best - 1) // 2, best % 2 == 0
                    if up and weights[k] < 16:
                        weights[k] += 1
                    elif not up and weights[k] >= -16:
                        weights[k] -= 1
    return bytes(dst)
