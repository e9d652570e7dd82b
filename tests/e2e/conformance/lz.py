"""The LZ stream: table blocks (pre-code, run-length coded code lengths), literals,
matches in every form, end-of-block codes, filter definitions and PPM blocks. A file's
items are collected first and written when the file is finished, so that each table block
can be fitted to the symbols of its block (PPM blocks are coded as they come). LzState is
what a decoder carries from one file of a solid set to the next; it also keeps every byte
the items produce (the window)."""
from .bits import BitWriter
from .huffman import codes_for, lengths_for
from .ppm import PpmModel
from .ppmblock import PpmBlock

MAIN, DIST, LOW, REPLEN = 0, 1, 2, 3
SIZES = (299, 60, 17, 28)
OFFSETS = (0, 299, 359, 376)
TABLE_LENGTHS = 404
WINDOW = 1 << 22

# Length slots: (base, extra bits), 28 of them.
LENGTH_SLOTS = [(b, 0) for b in range(8)]
for bits, first, step in ((1, 8, 2), (2, 16, 4), (3, 32, 8), (4, 64, 16), (5, 128, 32)):
    LENGTH_SLOTS += [(first + k * step, bits) for k in range(4)]

# Distance slots: how many slots there are with each count of extra bits.
DIST_SLOTS = []
_base = 0
for bits, count in [(0, 4)] + [(b, 2) for b in range(1, 16)] + [(16, 14), (17, 0), (18, 12)]:
    for _ in range(count):
        DIST_SLOTS.append((_base, bits))
        _base += 1 << bits
assert len(DIST_SLOTS) == 60 and _base == WINDOW

SHORT_SLOTS = list(zip((0, 4, 8, 16, 32, 64, 128, 192), (2, 2, 3, 4, 5, 6, 6, 6)))


def slot_of(slots, value):
    for i in range(len(slots) - 1, -1, -1):
        base, bits = slots[i]
        if base <= value < base + (1 << bits):
            return i
    raise ValueError(value)


class LzState:
    def __init__(self):
        self.recent = [0, 0, 0, 0]
        self.last = (0, 0)           # distance, length of the previous match (code 258)
        self.carry = 0               # low distance bits kept for low-distance code 16
        self.repeats = 0
        self.prev_lengths = [0] * TABLE_LENGTHS
        self.lengths = None          # lengths of the tables in force, or None
        self.window = bytearray()    # everything decoded, in order
        self.filters = 0             # filter numbers defined
        self.ppm = PpmModel()        # kept from block to block and file to file
        self.escape = 2              # the PPM escape byte

    def file(self):
        return LzFile(self)


class LzFile:
    """One file's stream. Items are methods; finish() returns (packed, unpacked)."""

    def __init__(self, state):
        self.s = state
        self.ops = []               # ('sym', table, symbol) | ('bits', value, n) | ('tables', opts)
        self.start = len(state.window)

    # ---- items ------------------------------------------------------------------------
    def tables(self, delta=False, lengths=None, tokens=None, pre_lengths=None, full=False):
        """A table block. lengths: alphabet index -> list of lengths forced for it;
        tokens: the code-length tokens written as given [(symbol, extra)]; full: every
        symbol gets a code (for files that go on with these tables)."""
        self.ops.append(("tables", dict(delta=delta, lengths=lengths or {}, tokens=tokens,
                                        pre_lengths=pre_lengths, full=full)))
        self.s.carry = 0
        self.s.repeats = 0
        return self

    def sym(self, table, symbol):
        self.ops.append(("sym", table, symbol))

    def bits(self, value, n):
        if n:
            self.ops.append(("bits", value, n))

    def lit(self, data):
        for b in bytes(data):
            self.sym(MAIN, b)
            self.s.window.append(b)
        return self

    def _copy(self, length, distance):
        """Byte by byte from `distance` back (so an overlap repeats the pattern); before the
        first byte the window holds zeros. Slices stand for runs of the same effect."""
        w = self.s.window
        while length > 0 and len(w) >= distance:
            start = len(w) - distance
            n = min(length, distance)
            w += w[start:start + n]
            length -= n
        for _ in range(length):
            w.append(w[len(w) - distance] if len(w) >= distance else 0)

    def match(self, length, distance, low16=False):
        """A match coded with a length slot and a distance slot (main codes 271-298)."""
        bonus = (distance >= 0x2000) + (distance >= 0x40000)
        coded = length - bonus - 3
        t = slot_of(LENGTH_SLOTS, coded)
        self.sym(MAIN, 271 + t)
        self.bits(coded - LENGTH_SLOTS[t][0], LENGTH_SLOTS[t][1])
        d = slot_of(DIST_SLOTS, distance - 1)
        base, nbits = DIST_SLOTS[d]
        extra = distance - 1 - base
        self.sym(DIST, d)
        if d <= 9:
            self.bits(extra, nbits)
        else:
            self.bits(extra >> 4, nbits - 4)
            low = extra & 15
            if self.s.repeats > 0:
                assert low == self.s.carry, "the low bits of this distance are the carried ones"
                self.s.repeats -= 1
            elif low16:
                assert low == self.s.carry
                self.sym(LOW, 16)
                self.s.repeats = 15
            else:
                self.sym(LOW, low)
                self.s.carry = low
        self._push(distance, length)
        return self

    def short(self, distance):
        """A two-byte match at distance 1-256 (main codes 263-270)."""
        i = slot_of(SHORT_SLOTS, distance - 1)
        self.sym(MAIN, 263 + i)
        self.bits(distance - 1 - SHORT_SLOTS[i][0], SHORT_SLOTS[i][1])
        self._push(distance, 2)
        return self

    def rep(self, index, length):
        """A match at recent distance `index` (main codes 259-262), length 2-257."""
        r = self.s.recent
        distance = r.pop(index)
        r.insert(0, distance)
        t = slot_of(LENGTH_SLOTS, length - 2)
        self.sym(MAIN, 259 + index)
        self.sym(REPLEN, t)
        self.bits(length - 2 - LENGTH_SLOTS[t][0], LENGTH_SLOTS[t][1])
        self.s.last = (distance, length)
        self._copy(length, distance)
        return self

    def again(self):
        """Code 258: the previous match once more."""
        self.sym(MAIN, 258)
        distance, length = self.s.last
        if length:
            self._copy(length, distance)
        return self

    def _push(self, distance, length):
        self.s.recent = [distance] + self.s.recent[:3]
        self.s.last = (distance, length)
        self._copy(length, distance)

    def filter(self, definition):
        """Code 257 and a filter definition (Filter.lz_bits)."""
        self.sym(MAIN, 257)
        for value, n in definition.lz_bits():
            self.bits(value, n)
        return self

    def end_keep(self):
        """End of file, tables kept for the next file ("00")."""
        self.sym(MAIN, 256)
        self.bits(0, 2)
        return self

    def end_drop(self):
        """End of file, the next file starts with a table block ("01")."""
        self.sym(MAIN, 256)
        self.bits(1, 2)
        return self

    def new_tables(self, **options):
        """End of block, new tables follow in this file ("1")."""
        self.sym(MAIN, 256)
        self.bits(1, 1)
        return self.tables(**options)

    def ppm(self, order=None, mb=None, escape=None):
        """A PPM block where a table block is due (at a file's start, or after PPM code 0);
        with order and mb a new model. Returns the block, whose items follow."""
        block = PpmBlock(self, order, mb, escape)
        self.ops.append(("ppm", block))
        return block

    def to_ppm(self, **options):
        """End of an LZ block ("1") and a PPM block."""
        self.sym(MAIN, 256)
        self.bits(1, 1)
        return self.ppm(**options)

    def compress(self, data, reach=4096):
        """data as literals and the longest earlier matches (greedy, long forms)."""
        data = bytes(data)
        i = 0
        while i < len(data):
            w = self.s.window
            best, where = 0, 0
            lo = max(0, len(w) - reach)
            for j in range(len(w) - 1, lo - 1, -1):
                n = 0
                while n < 255 and i + n < len(data) and (w[j + n] if j + n < len(w) else
                                                         data[i + n - (len(w) - j)]) == data[i + n]:
                    n += 1
                if n > best:
                    best, where = n, len(w) - j
            if best >= 4:
                self.match(best, where)
                i += best
            else:
                self.lit(data[i:i + 1])
                i += 1
        return self

    def output(self):
        return bytes(self.s.window[self.start:])

    # ---- writing ------------------------------------------------------------------------
    def finish(self, writer=None):
        """Writes the stream; returns (packed bytes, unpacked bytes)."""
        w = writer or BitWriter()
        ops = self.ops
        i = 0
        while i < len(ops):
            op = ops[i]
            j = i + 1
            while j < len(ops) and ops[j][0] != "tables":
                j += 1
            if op[0] == "tables":
                self._write_tables(w, op[1], ops[i + 1:j])
                i += 1
            if any(op[0] == "sym" for op in ops[i:j]):
                codes = [codes_for(self.s.lengths[OFFSETS[k]:OFFSETS[k] + SIZES[k]])
                         for k in range(4)]
            for op in ops[i:j]:
                if op[0] == "ppm":
                    op[1].close()
                    w.align()
                    w.raw(op[1].data)
                elif op[0] == "sym":
                    code, n = codes[op[1]][op[2]]
                    w.put(code, n)
                else:
                    w.put(op[1], op[2])
            i = j
        self._finished_bits = w.bits_written()
        return w.data(), self.output()

    def _write_tables(self, w, opts, block_ops):
        counts = [dict.fromkeys(range(SIZES[k]), 1) if opts["full"] else {} for k in range(4)]
        for op in block_ops:
            if op[0] == "sym":
                counts[op[1]][op[2]] = counts[op[1]].get(op[2], 0) + 1
        lengths = []
        for k in range(4):
            forced = opts["lengths"].get(k)
            lengths += forced if forced is not None else lengths_for(counts[k], SIZES[k])
        base = self.s.prev_lengths if opts["delta"] else [0] * TABLE_LENGTHS
        tokens = opts["tokens"]
        if tokens is None:
            tokens = length_tokens(lengths, base)
        else:
            lengths = apply_tokens(tokens, base)
        assert apply_tokens(tokens, base) == lengths
        w.align()
        w.put(0, 1)
        w.put(1 if opts["delta"] else 0, 1)
        pre_counts = {}
        for sym, _ in tokens:
            pre_counts[sym] = pre_counts.get(sym, 0) + 1
        pre = opts["pre_lengths"] or lengths_for(pre_counts, 20)
        write_pre_lengths(w, pre)
        pre_codes = codes_for(pre)
        for sym, extra in tokens:
            code, n = pre_codes[sym]
            w.put(code, n)
            if sym in (16, 18):
                w.put(extra - 3, 3)
            elif sym in (17, 19):
                w.put(extra - 11, 7)
        self.s.lengths = lengths
        self.s.prev_lengths = lengths


def write_pre_lengths(w, pre):
    i = 0
    while i < 20:
        if pre[i] == 0:
            run = 1
            while i + run < 20 and pre[i + run] == 0:
                run += 1
            if run >= 3:
                run = min(run, 17)
                w.put(15, 4)
                w.put(run - 2, 4)
                i += run
                continue
        w.put(pre[i], 4)
        if pre[i] == 15:
            w.put(0, 4)
        i += 1


def length_tokens(lengths, base):
    """The 404 lengths as pre-code tokens [(symbol, run or None)]: zero runs (18, 19),
    repeats of the previous length (16, 17), otherwise the difference to the base."""
    out = []
    i = 0
    n = len(lengths)
    while i < n:
        run = 1
        while i + run < n and lengths[i + run] == lengths[i]:
            run += 1
        if lengths[i] == 0 and run >= 3:
            run = min(run, 138)
            out.append((19, run) if run >= 11 else (18, run))
            i += run
            continue
        out.append(((lengths[i] - base[i]) % 16, None))
        i += 1
        if run >= 4:
            run = min(run - 1, 138)
            out.append((17, run) if run >= 11 else (16, run))
            i += run
    return out


def apply_tokens(tokens, base):
    """What a decoder makes of the tokens: the 404 lengths."""
    lengths = []
    for sym, extra in tokens:
        if sym < 16:
            lengths.append((sym + base[len(lengths)]) % 16)
        elif sym in (16, 17):
            prev = lengths[-1] if lengths else 0
            lengths += [prev] * extra
        else:
            lengths += [0] * extra
        if len(lengths) >= TABLE_LENGTHS:
            break
    return lengths[:TABLE_LENGTHS]
