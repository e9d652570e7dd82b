"""The PPM model of PPM blocks, driven by the byte to encode instead of a decoded count:
contexts with one state (a binary choice with its own probability table) or many (first
context, then the masked lower contexts with escape estimation), the update that adds the
byte to the contexts above the one that knew it and builds their successors, rescaling,
and the restart when the heap or the text area runs out. Every step changes the model as
the decoder changes it, so that its counts, and the sub-ranges coded from them, agree.

Records are objects: a Context has `num` states, either `one` (a single State) or `stats`
(a list kept in table order) with `freq_sum` and the address of its units; a successor is
a Context, a text position (an int) or None."""
from .suballoc import UnitAllocator

MAX_FREQ = 124
SINGLE_TOTAL_BITS = 14
SINGLE_ESC_INIT = (0x3CDD, 0x1F3F, 0x59BF, 0x48F3, 0x64A1, 0x5ABC, 0x6632, 0x6051)
ESCAPE_EXPAND = (25, 14, 9, 7, 5, 5, 4, 4, 4, 3, 3, 3, 2, 2, 2, 2)

STATS_TO_SINGLE = [0, 2] + [4] * 9 + [6] * 245
STATS_TO_SEE = [0, 1, 2]
for _v in range(3, 25):
    STATS_TO_SEE += [_v] * (_v - 2)
STATS_TO_SEE = STATS_TO_SEE[:256]
assert len(STATS_TO_SEE) == 256 and STATS_TO_SEE[255] == 24
HIGH_BIT = [0] * 0x40 + [8] * 0xC0


class State:
    __slots__ = ("sym", "freq", "succ")

    def __init__(self, sym, freq, succ):
        self.sym, self.freq, self.succ = sym, freq, succ


class Context:
    __slots__ = ("num", "one", "stats", "freq_sum", "addr", "suffix")  # addr: of stats

    def __init__(self, suffix):
        self.suffix = suffix
        self.num = 1
        self.one = self.stats = None
        self.freq_sum = 0
        self.addr = None

    def sum16(self):
        """The 16 bits at offset 2: the sum, or a single state's symbol and frequency."""
        return self.freq_sum if self.num != 1 else self.one.sym | self.one.freq << 8

    def find(self, sym):
        if self.num == 1:
            return self.one
        for s in self.stats:
            if s.sym == sym:
                return s
        raise AssertionError(f"symbol {sym} not in a suffix context")


class See:
    __slots__ = ("sum", "shift", "count")

    def __init__(self, init):
        self.sum, self.shift, self.count = init << 3, 3, 4


def is_context(ref):
    return isinstance(ref, Context)


class Restart(Exception):
    """The heap ("units") or the text area ("text") ran out inside an update."""


class PpmModel:
    def __init__(self):
        self.alloc = UnitAllocator()
        self.order = None          # no model yet
        self.rc = None
        self.restarts = []         # the cause of each restart so far
        self.high_bits = self.init_esc = self.masked = 0

    # ---- start and restart --------------------------------------------------------------
    def start(self, order, mb):
        self.alloc.start(mb)
        self.stamp = 1
        self.order = order
        self.restart()
        self.full_see = See(0)
        self.full_see.shift = 7

    def restart(self):
        a = self.alloc
        self.mask = [0] * 256
        a.init()
        self.run_reset = -min(self.order, 12) - 1
        root = Context(None)
        a.take_context()
        root.num = 256
        root.freq_sum = 257
        root.addr = a.take_units(128)
        root.stats = [State(i, 1, None) for i in range(256)]
        self.cur = self.top = root
        self.order_drop = self.order
        self.last = root.stats[0]
        self.run = self.run_reset
        self.last_hit = 0
        self.single = [[0x4000 - SINGLE_ESC_INIT[k % 8] // (i + 2) for k in range(64)]
                       for i in range(128)]
        self.see = [[See(5 * i + 10) for _ in range(16)] for i in range(25)]

    # ---- one byte -----------------------------------------------------------------------
    def encode(self, sym):
        c = self.cur
        if c.num != 1:
            self._first(c, sym)
        else:
            self._single(c, sym)
        while self.last is None:
            while True:
                self.order_drop += 1
                c = c.suffix
                assert c is not None, "every byte is known to the order-0 context"
                if c.num != self.masked:
                    break
            self.cur = c
            self._masked(c, sym)
        s = self.last
        if self.order_drop == 0 and is_context(s.succ):
            self.cur = self.top = s.succ
        else:
            try:
                self._update()
            except Restart as cause:
                self.restarts.append(cause.args[0])
                self.restart()
                self.stamp = 0
            if self.stamp == 0:
                self.stamp = 1
                self.mask = [0] * 256

    def _single(self, c, sym):
        rs = c.one
        self.high_bits = HIGH_BIT[self.last.sym]
        row = self.single[rs.freq - 1]
        k = (STATS_TO_SINGLE[c.suffix.num - 1] + self.last_hit + self.high_bits
             + 2 * HIGH_BIT[rs.sym] + (32 if self.run < 0 else 0))
        b = row[k]
        if rs.sym == sym:
            self.rc.encode_shift(0, b, SINGLE_TOTAL_BITS)
            self.last = rs
            if rs.freq < 128:
                rs.freq += 1
            b = b + 128 - ((b + 32) >> 7)
            self.last_hit = 1
            self.run += 1
        else:
            self.rc.encode_shift(b, 0x4000, SINGLE_TOTAL_BITS)
            b = b - ((b + 32) >> 7)
            self.init_esc = ESCAPE_EXPAND[b >> 10]
            self.masked = 1
            self.mask[rs.sym] = self.stamp
            self.last_hit = 0
            self.last = None
        row[k] = b & 0xFFFF

    def _first(self, c, sym):
        t = c.freq_sum
        stats = c.stats
        p = stats[0]
        h = p.freq
        if p.sym == sym:
            self.rc.encode(0, h, t)
            self.last_hit = 1 if 2 * h > t else 0
            self.run += self.last_hit
            self.last = p
            p.freq = h + 4
            c.freq_sum += 4
            if h + 4 > MAX_FREQ:
                self._rescale(c)
            return
        assert self.last is not None
        self.last_hit = 0
        for i in range(1, len(stats)):
            p = stats[i]
            if p.sym == sym:
                self.rc.encode(h, h + p.freq, t)
                self.last = p
                p.freq += 4
                c.freq_sum += 4
                if p.freq > stats[i - 1].freq:
                    stats[i], stats[i - 1] = stats[i - 1], p
                    if p.freq > MAX_FREQ:
                        self._rescale(c)
                return
            h += p.freq
        self.high_bits = HIGH_BIT[self.last.sym]
        self.rc.encode(h, t, t)
        for s in stats:
            self.mask[s.sym] = self.stamp
        self.masked = c.num
        self.last = None

    def _masked(self, c, sym):
        d = c.num - self.masked
        if c.num != 256:
            col = ((1 if d < c.suffix.num - c.num else 0) + (2 if c.freq_sum < 11 * c.num else 0)
                   + (4 if self.masked > d else 0) + self.high_bits)
            e = self.see[STATS_TO_SEE[d - 1]][col]
            r = e.sum >> e.shift
            e.sum = (e.sum - r) & 0xFFFF
            esc = r or 1
        else:
            e = self.full_see
            esc = 1
        stamp, mask = self.stamp, self.mask
        found = None
        h = 0
        for s in c.stats:
            if mask[s.sym] != stamp:
                if s.sym == sym:
                    found, low = s, h
                h += s.freq
        t = esc + h
        if found is not None:
            self.rc.encode(low, low + found.freq, t)
            if e.shift < 7:
                e.count = (e.count - 1) & 0xFF
                if e.count == 0:
                    e.sum = (e.sum * 2) & 0xFFFF
                    e.count = 3 << e.shift
                    e.shift += 1
            self.last = found
            found.freq += 4
            c.freq_sum += 4
            if found.freq > MAX_FREQ:
                self._rescale(c)
            self.stamp = (self.stamp + 1) & 0xFF
            self.run = self.run_reset
        else:
            self.rc.encode(h, t, t)
            for s in c.stats:
                mask[s.sym] = stamp
            e.sum = (e.sum + t) & 0xFFFF
            self.masked = c.num

    def _rescale(self, c):
        n_old = c.num
        stats = c.stats
        stats.insert(0, stats.pop(next(i for i, s in enumerate(stats) if s is self.last)))
        stats[0].freq += 4
        c.freq_sum += 4
        esc = c.freq_sum - stats[0].freq
        a = 1 if self.order_drop != 0 else 0
        stats[0].freq = (stats[0].freq + a) >> 1
        c.freq_sum = stats[0].freq
        for k in range(1, n_old):
            p = stats[k]
            esc -= p.freq
            p.freq = (p.freq + a) >> 1
            c.freq_sum += p.freq
            if p.freq > stats[k - 1].freq:
                j = k - 1
                while j > 0 and p.freq > stats[j - 1].freq:
                    j -= 1
                stats.insert(j, stats.pop(k))
        if stats[-1].freq == 0:
            z = 0
            while stats[-1 - z].freq == 0:
                z += 1
            esc += z
            c.num -= z
            del stats[c.num:]
            if c.num == 1:
                first = stats[0]
                while True:
                    first.freq -= first.freq >> 1
                    esc >>= 1
                    if esc <= 1:
                        break
                self.alloc.release(c.addr, (n_old + 1) >> 1)
                c.one, c.stats, c.freq_sum = first, None, 0
                self.last = first
                return
        c.freq_sum = (c.freq_sum + esc - (esc >> 1)) & 0xFFFF
        if (n_old + 1) >> 1 != (c.num + 1) >> 1:
            c.addr = self.alloc.trim(c.addr, (n_old + 1) >> 1, (c.num + 1) >> 1)
        self.last = stats[0]

    # ---- the update after a byte --------------------------------------------------------
    def _update(self):
        a = self.alloc
        last = self.last
        fs_sym, fs_freq, fs_succ = last.sym, last.freq, last.succ
        cur = self.cur
        p = None
        pc = cur.suffix
        if fs_freq < MAX_FREQ // 4 and pc is not None:
            if pc.num != 1:
                st = pc.stats
                i = next(k for k, s in enumerate(st) if s.sym == fs_sym)
                p = st[i]
                if i != 0 and p.freq >= st[i - 1].freq:
                    st[i], st[i - 1] = st[i - 1], p
                if p.freq < MAX_FREQ - 9:
                    p.freq += 2
                    pc.freq_sum += 2
            else:
                p = pc.one
                if p.freq < 32:
                    p.freq += 1
        if self.order_drop == 0:
            ctx = self._successors(True, p)
            last.succ = ctx
            if ctx is None:
                raise Restart("units")
            self.cur = self.top = ctx
            return
        a.text[a.text_pos] = fs_sym
        a.text_pos += 1
        u = a.text_pos
        if a.text_pos >= a.text_limit:
            raise Restart("text")
        if fs_succ is not None:
            if not is_context(fs_succ):
                fs_succ = self._successors(False, p)
                if fs_succ is None:
                    raise Restart("units")
            self.order_drop -= 1
            if self.order_drop == 0:
                u = fs_succ
                if self.top is not cur:
                    a.text_pos -= 1
        else:
            last.succ = u
            fs_succ = cur
        ns = cur.num
        s0 = (cur.sum16() - ns - (fs_freq - 1)) & 0xFFFFFFFF
        pc = self.top
        while pc is not cur:
            k = pc.num
            if k != 1:
                if k % 2 == 0:
                    pc.addr = a.grow(pc.addr, k // 2)
                    if pc.addr is None:
                        raise Restart("units")
                pc.freq_sum += (2 * k < ns) + 2 * (4 * k <= ns and pc.freq_sum <= 8 * k)
            else:
                addr = a.take_units(1)
                if addr is None:
                    raise Restart("units")
                q = pc.one
                pc.one, pc.stats, pc.addr = None, [q], addr
                q.freq = 2 * q.freq if q.freq < MAX_FREQ // 4 - 1 else MAX_FREQ - 4
                pc.freq_sum = q.freq + self.init_esc + (ns > 3)
            cf = 2 * fs_freq * (pc.freq_sum + 6)
            sf = (s0 + pc.freq_sum) & 0xFFFFFFFF
            if cf < 6 * sf:
                cf = 1 + (cf > sf) + (cf >= 4 * sf)
                pc.freq_sum += 3
            else:
                cf = 4 + (cf >= 9 * sf) + (cf >= 12 * sf) + (cf >= 15 * sf)
                pc.freq_sum += cf
            pc.freq_sum &= 0xFFFF
            pc.stats.append(State(fs_sym, cf, u))
            pc.num = k + 1
            pc = pc.suffix
        self.cur = self.top = fs_succ

    def _successors(self, skip, p1):
        pc = self.cur
        last = self.last
        up = last.succ
        assert isinstance(up, int)
        chain = []
        if not skip:
            chain.append(last)
        if skip or pc.suffix is not None:
            p = None
            if p1 is not None:
                p = p1
                pc = pc.suffix
            while True:
                if p is None:
                    pc = pc.suffix
                    p = pc.find(last.sym)
                if not (isinstance(p.succ, int) and p.succ == up):
                    pc = p.succ
                    break
                chain.append(p)
                p = None
                if pc.suffix is None:
                    break
        if not chain:
            return pc
        assert is_context(pc), "a successor in the text where a context was expected"
        sym = self.alloc.text[up]
        if pc.num != 1:
            q = pc.find(sym)
            cf = q.freq - 1
            s0 = pc.freq_sum - pc.num - cf
            freq = 1 + ((5 * cf > s0) if 2 * cf <= s0 else (2 * cf + 3 * s0 - 1) // (2 * s0))
        else:
            freq = pc.one.freq
        for st in reversed(chain):
            if self.alloc.take_context() is None:
                return None
            c = Context(pc)
            c.one = State(sym, freq, up + 1)
            st.succ = c
            pc = c
        return pc
