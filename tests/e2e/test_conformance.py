"""Conformance: archives that vokpack never writes, composed field by field and bit by bit
by the writer in conformance/ (which shares no code or tables with vokpack), glued to the
module and extracted silently, natively and under Wine. Each case's expected files are
the bytes the case was built from, or what the format defines its items and filters to
produce; never what our own writer makes of them. One archive carries several forms as
separate files where a fault in one still shows as that file's failure."""
import struct

import pytest

from conftest import MODULE, run_installer, tree
from conformance.archive import (archive, crc32, end_block, file_block, generic_block,
                                 service_block)
from conformance.filters import (AUDIO, DELTA, IA64, RGB, X86_CALLS, Filter, add_key_program,
                                 audio_decode, delta_decode, ia64_decode, rgb_decode, x86_decode)
from conformance.lz import DIST, LOW, MAIN, REPLEN, WINDOW, LzState, apply_tokens

SOLID = 0x0010  # file flag: the data depends on the files before it
MAIN_SOLID = 0x0008


def text(seed, size):
    """Words from a small vocabulary: repetitive enough for matches at many distances."""
    words = [b"alpha", b"beta", b"gamma", b"delta", b"epsilon", b"zeta", b"eta", b"theta",
             b"iota", b"kappa", b"lambda", b"mu", b"\n", b", "]
    out = bytearray()
    x = seed
    while len(out) < size:
        x = (x * 1103515245 + 12345) & 0x7FFFFFFF
        out += words[(x >> 16) % len(words)] + b" "
    return bytes(out[:size])


def noise(seed, size):
    """Pseudo-random bytes."""
    out = bytearray()
    x = seed
    for _ in range(size):
        x = (x * 1103515245 + 12345) & 0x7FFFFFFF
        out.append(x >> 16 & 0xFF)
    return bytes(out)


class SolidSet:
    """Files of one solid set: each file's blocks and the bytes it must extract to."""

    def __init__(self):
        self.state = LzState()
        self.blocks = []
        self.expected = {}

    def add(self, name, lz_file, expected=None):
        packed, produced = lz_file.finish()
        want = produced if expected is None else expected
        flags = SOLID if self.blocks else 0
        self.blocks.append(file_block(name, packed, want, flags=flags))
        self.expected[name] = want

    def archive(self):
        return archive(*self.blocks, end_block(), main_flags=MAIN_SOLID)


# ---- LZ end forms -------------------------------------------------------------------------

def lz_end_forms():
    s = SolidSet()
    a, b, c, e, g, h = (text(k, 300 + 50 * k) for k in range(6))
    s.add("a.txt", s.state.file().tables(full=True).compress(a).end_keep(), a)   # "00"
    s.add("b.txt", s.state.file().compress(b).end_drop(), b)          # kept tables; "01"
    s.add("c.txt", s.state.file().tables().compress(c).end_keep(), c)  # table block at the start
    s.add("d.txt", s.state.file().end_keep(), b"")                    # the end code alone
    # New tables right at the start, then no end code in the middle of the set.
    s.add("e.txt", s.state.file().new_tables(full=True).compress(e), e)
    # The next file starts with a filter (a program of its own), whose block ends exactly
    # at the file's end.
    key = 0x5A
    f = text(77, 500)
    lz = s.state.file().filter(Filter(start=0, length=len(f), number=1, code=add_key_program(key)))
    s.add("f.bin", lz.lit(bytes((x - key) & 0xFF for x in f)).end_keep(), f)
    # The same program again (defined once), in a file that ends without an end code.
    lz = s.state.file().filter(Filter(start=0, length=len(g), number=1))
    s.add("g.txt", lz.lit(bytes((x - key) & 0xFF for x in g)), g)
    # The last file ends right after its last symbol.
    s.add("h.txt", s.state.file().compress(h), h)
    return s.archive(), s.expected


# ---- table forms --------------------------------------------------------------------------

# Main code lengths whose run-length tokens take every bound: zero runs of 3, 10, 11 and
# 138, repeats of 3, 10, 11 and 138, a repeat that runs from the main alphabet into the
# distance slots and one from the low-distance symbols into the repeat lengths.
BOUNDS_TOKENS = [
    (18, 3), (9, None), (16, 3), (18, 10), (9, None), (16, 10), (19, 11), (9, None), (17, 11),
    (19, 138), (9, None), (17, 138),  # main 189-298 and distance slots 0-28
    (19, 31), (5, None), (17, 44),    # distance slots 29-59 zero; low and repeat lengths 5
]
USABLE = bytes(list(range(3, 7)) + list(range(17, 28)) + list(range(39, 51)) + list(range(189, 256)))


def table_forms():
    s = SolidSet()
    assert apply_tokens(BOUNDS_TOKENS, [0] * 404)[188:190] == [0, 9]
    lz = s.state.file().tables(tokens=BOUNDS_TOKENS)
    lz.lit(USABLE)                                   # 94 bytes
    for _ in range(16):                              # history for the distances below
        lz.match(258, 94)                            # the longest coded length, no bonus
    for distance in (1, 5, 9, 17, 33, 65, 129, 193, 256):  # every short-distance code
        lz.short(distance)
    lz.match(20, 300).match(7, 200).match(5, 100).match(9, 50)
    for i in (0, 1, 2, 3, 3, 2, 1):                  # every repeat-distance code
        lz.rep(i, 2 + 30 * i)
    lz.rep(0, 257)                                   # the longest repeat length
    lz.again().again()                               # code 258
    lz.match(3, 4000)                                # a distance slot above 9: low bits 15
    lz.match(4, 4016, low16=True)                    # low code 16: the carry repeats...
    for k in range(15):                              # ...for the next fifteen long distances
        lz.match(5, 2000 + 16 * k)
    lz.match(6, 1500)                                # low bits coded again
    lz.end_drop()
    s.add("bounds.bin", lz)
    # One distance code (a single code of one bit) and whole alphabets without codes.
    lz = s.state.file().tables()
    lz.lit(b"abc").match(60, 3).lit(b"d").match(40, 3).end_drop()
    s.add("single.txt", lz, b"abc" * 21 + b"d" + b"bcd" * 13 + b"b")
    # Delta lengths: a table block that keeps the previous lengths as its base.
    t = text(9, 800)
    lz = s.state.file().tables(full=True).compress(t[:400]).new_tables(delta=True, full=True)
    s.add("delta.txt", lz.compress(t[400:]).end_keep(), t)
    return s.archive(), s.expected


# ---- the window's end: the longest match and standard filters across it ---------------------

def filler(s, size):
    """A first file of `size` bytes that brings the window's position near its end."""
    pattern = bytes(range(256))
    lz = s.state.file().tables(full=True).lit(pattern).match(256, 256)
    for _ in range((size - 512) // 256):
        lz.again()
    lz.lit(pattern[:size % 256])
    s.add("big.bin", lz, (pattern * (size // 256 + 1))[:size])


def window_end():
    s = SolidSet()
    filler(s, WINDOW - 500)
    # A block of 700 bytes from 500 before the window's end, filtered by the standard x86
    # and delta programs as a chain; inside it the longest match (258 coded + 2 for the
    # distance) crosses the end.
    lz = s.state.file()
    lz.filter(Filter(start=0, length=700, number=1, code=X86_CALLS))
    lz.filter(Filter(start=0, length=700, number=2, code=DELTA, registers={0: 3}))
    calls = bytes(b for k in range(34) for b in (0xE8, k, 0, 0, 0, 0x90, 0x90, 0x90, 0x90, 0x90))
    lz.lit(calls)                        # 340 bytes
    lz.match(260, 0x40000 + 1000)        # from -160 to +100
    lz.lit(calls[:100])
    window = lz.output()
    assert len(window) == 700
    s.add("filtered.bin", lz.end_keep(), delta_decode(x86_decode(window, 0), 3))
    return s.archive(), s.expected


# ---- PPM blocks ---------------------------------------------------------------------------

def ppm_forms():
    """PPM -> LZ -> PPM -> PPM -> LZ in one file, with every PPM escape code; then a file
    that goes on with the same model and defines a filter through it."""
    s = SolidSet()
    lz = s.state.file()
    block = lz.ppm(order=6, mb=1).text(text(11, 70000))
    block.match(32, 2)                        # code 4: shortest length and distance
    block.match(287, 0x10000 + 0x1234 + 2)    # the longest length, all three distance bytes
    block.text(b"\x02 the escape byte itself (code 1) \x02")
    block.text(b"\x02", literal_code=255)     # any code above 5 is the escape byte too
    block.run(4).text(b"x").run(259)          # code 5: shortest and longest runs
    lz = block.lz_tables(full=True)           # code 0 and an LZ table block
    lz.lit(text(12, 300)).match(200, 0x10000 + 0x1234 + 2000)  # back into PPM output
    block = lz.to_ppm(escape=0x7E)            # LZ -> PPM: the model kept, a new escape byte
    block.text(text(13, 3000) + b"~~")
    block = block.ppm()                       # code 0 and a PPM block keeping the model
    block.text(text(14, 2000)).match(100, 4000)
    lz = block.lz_tables()
    s.add("ppm-lz-ppm.txt", lz.lit(text(15, 200)).end_drop())
    # A table block is due: a PPM block that keeps the model from the previous file, the
    # escape byte still 0x7E, a filter defined through the model, the end-of-file code.
    key = 0x33
    f = text(16, 3000)
    lz = s.state.file()
    lz.ppm().filter(Filter(start=0, length=len(f), number=1, code=add_key_program(key))) \
        .text(bytes((x - key) & 0xFF for x in f)).end_file()
    s.add("ppm-filter.txt", lz, f)
    return s.archive(), s.expected


def skewed(seed, count):
    """"abc" again and again, now and then "abd": at order 2 the rare symbol's frequency
    halves to 0 when the frequent one passes the limit, and the context keeps one state."""
    out = bytearray()
    x = seed
    for _ in range(count):
        x = (x * 1103515245 + 12345) & 0x7FFFFFFF
        out += b"abd" if (x >> 16) % 40 == 0 else b"abc"
    return bytes(out)


def ppm_model():
    """The smallest heap (1 MB) at order 64: words fill the text area and then the units,
    and the model restarts each time; the next file keeps the model so restarted; the
    last starts a new model of order 2 in the same heap, whose contexts of the highest
    order drop states when rescaled."""
    s = SolidSet()
    words = text(3, 65000)
    s.add("restarts.txt", s.state.file().ppm(order=64, mb=1).text(words).end_file())
    assert s.state.ppm.restarts == ["text", "units"], s.state.ppm.restarts
    s.add("after.txt", s.state.file().ppm().text(text(18, 5000)).end_file())
    s.add("rescaled.txt", s.state.file().ppm(order=2, mb=1).text(skewed(1, 3000)).end_file())
    return s.archive(), s.expected


def window_end_filters():
    """The IA-64, RGB and audio programs chained on one block that crosses the window's
    end, 48 bytes into its file (so the IA-64 bundle numbers start at 3)."""
    s = SolidSet()
    filler(s, WINDOW - 448)
    size = 832
    block = bytearray(noise(21, size))
    for p in range(0, size, 16):   # every template; every slot's opcode field says branch
        bundle = int.from_bytes(block[p:p + 16], "little") & ~0x1F | 0x10 | (p // 16) % 16
        for i in range(3):
            bundle = bundle & ~(0xF << (41 * i + 42)) | 5 << (41 * i + 42)
        block[p:p + 16] = bundle.to_bytes(16, "little")
    block = bytes(block)
    head = text(22, 48)
    lz = s.state.file()
    lz.filter(Filter(start=48, length=size, number=1, code=IA64))
    lz.filter(Filter(start=48, length=size, number=2, code=RGB, registers={0: 3 * 16, 1: 1}))
    lz.filter(Filter(start=48, length=size, number=3, code=AUDIO, registers={0: 2}))
    lz.lit(head + block)
    want = head + audio_decode(rgb_decode(ia64_decode(block, 48), 3 * 16, 1), 2)
    s.add("filtered.bin", lz.end_keep(), want)
    return s.archive(), s.expected


# ---- container forms ----------------------------------------------------------------------

def container_flags():
    """A locked archive with a recovery record and an old-style comment in its main block,
    an end block with every optional field, entries that are never extracted, and an
    authenticity block after which nothing is."""
    state = LzState()
    lz_text = text(3, 900)
    packed, _ = state.file().tables().compress(lz_text).end_drop().finish()
    blocks = [
        service_block("RR", b"", extra=bytes(range(16))),
        file_block("stored.txt", b"stored as it is", b"stored as it is", method=0x30),
        file_block("lz.txt", packed, lz_text),
        file_block("LABEL", b"", b"", method=0x30, host=0, attributes=0x08),
        file_block("versioned.txt;2", b"old", b"old", method=0x30, flags=0x0800),
        file_block("Caf\x82.txt", b"unicode", b"unicode", method=0x30,
                   unicode_part=b"\0\0Caf\xe9\0.txt"),
        service_block("AV", b"\x01" * 24),
        file_block("after-av.txt", b"never", b"never", method=0x30),
        end_block(archive_crc=0x12345678, volume=0, zero_tail=True),
    ]
    expected = {"stored.txt": b"stored as it is", "lz.txt": lz_text, "Café.txt": b"unicode"}
    return archive(*blocks, main_flags=0x0004 | 0x0040, old_comment=b"an old-style comment"), expected


def volume_set(naming):
    """A set whose naming goes past the first hundred volumes: a file before, empty
    volumes between, and an LZ file split over the last two volumes with its packed CRC."""
    new = naming == "new"
    flags = 0x0001 | (0x0010 if new else 0)
    state = LzState()
    split_text = text(5, 3000)
    packed, _ = state.file().tables().compress(split_text).end_drop().finish()
    cut = len(packed) // 2
    first_part = file_block("split.txt", packed[:cut], crc=crc32(packed[:cut]),
                            unpacked_size=len(split_text), flags=0x0002)
    last_part = file_block("split.txt", packed[cut:], split_text, flags=0x0001)
    if new:
        names = ["setup.part99.exe", "setup.part100.vok", "setup.part101.vok"]
    else:
        names = ["setup.exe"] + [f"setup.v{k:02d}" for k in range(100)] + ["setup.w00"]
    volumes = {}
    for k, name in enumerate(names):
        blocks = []
        if k == 0:
            blocks.append(file_block("first.txt", b"first volume", b"first volume", method=0x30))
        if k == len(names) - 2:
            blocks.append(first_part)
        if k == len(names) - 1:
            blocks += [last_part, end_block(volume=k)]
        else:
            blocks.append(end_block(flags=0x0001, volume=k))
        volumes[name] = archive(*blocks, main_flags=flags | (0x0100 if k == 0 else 0))
    return volumes, {"first.txt": b"first volume", "split.txt": split_text}


CASES = {
    "lz-end-forms": lz_end_forms,
    "table-forms": table_forms,
    "window-end": window_end,
    "window-end-filters": window_end_filters,
    "container-flags": container_flags,
    "ppm-forms": ppm_forms,
    "ppm-model": ppm_model,
    "volumes-old-naming": lambda: volume_set("old"),
    "volumes-new-naming": lambda: volume_set("new"),
}


@pytest.mark.parametrize("case", sorted(CASES))
def test_archive_from_the_format_extracts_to_its_own_bytes(work, case):
    built, expected = CASES[case]()
    volumes = built if isinstance(built, dict) else {"setup.exe": built}
    module = MODULE.read_bytes()
    for k, (name, data) in enumerate(volumes.items()):
        (work / "dist" / name).write_bytes(module + data if k == 0 else data)
    installer = work / "dist" / next(iter(volumes))
    result = run_installer(installer, work / "dest")
    assert result.code == 0, result
    assert "failed" not in result.output, result  # a split file's packed CRC among them
    assert tree(work / "dest") == expected
