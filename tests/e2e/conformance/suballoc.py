"""The PPM model's sub-allocator as address arithmetic: a text area at the bottom of the
heap, 12-byte units above it taken from both ends of a gap, 38 free lists of block sizes and
the merging pass. Only addresses are kept (the model's records live in Python objects): the
moment the heap runs out, and with it the model's restart, depends on nothing else. A block
counts as free during merging exactly when it is in the merge ring; every other block start
holds a record whose first 16 bits are never 0xFFFF."""

UNIT = 12
INDEX_TO_UNITS = [1, 2, 3, 4, 6, 8, 10, 12, 15, 18, 21, 24] + list(range(28, 129, 4))
assert len(INDEX_TO_UNITS) == 38
UNITS_TO_INDEX = [next(i for i, u in enumerate(INDEX_TO_UNITS) if u >= n) for n in range(1, 129)]


class UnitAllocator:
    def __init__(self):
        self.size = 0

    def start(self, mb):
        """A heap of mb megabytes; the same size keeps the heap (and its text bytes)."""
        size = mb << 20
        if size != self.size:
            self.size = size
            self.text = bytearray(size)
        self.heap_end = size // UNIT * UNIT

    def init(self):
        self.free = [[] for _ in range(38)]   # each a stack: the last item is the head
        self.text_pos = 0
        size2 = 84 * (self.size // 8 // UNIT)
        size1 = self.size - size2
        self.units_start = self.low_free = self.text_limit = size1
        self.high_free = size1 + size2
        self.merge_countdown = 0

    def take_context(self):
        if self.high_free != self.low_free:
            self.high_free -= UNIT
            return self.high_free
        if self.free[0]:
            return self.free[0].pop()
        return self._take_slow(0)

    def take_units(self, n):
        i = UNITS_TO_INDEX[n - 1]
        if self.free[i]:
            return self.free[i].pop()
        size = INDEX_TO_UNITS[i] * UNIT
        if self.low_free + size <= self.high_free:
            self.low_free += size
            return self.low_free - size
        return self._take_slow(i)

    def _take_slow(self, i):
        if self.merge_countdown == 0:
            self.merge_countdown = 255
            self._merge()
            if self.free[i]:
                return self.free[i].pop()
        for j in range(i + 1, 38):
            if self.free[j]:
                block = self.free[j].pop()
                self._split(block, j, i)
                return block
        self.merge_countdown -= 1
        size = INDEX_TO_UNITS[i] * UNIT
        if size < self.text_limit - self.text_pos:
            self.text_limit -= size
            self.units_start -= size
            return self.units_start
        return None

    def _split(self, p, old, new):
        d = INDEX_TO_UNITS[old] - INDEX_TO_UNITS[new]
        q = p + INDEX_TO_UNITS[new] * UNIT
        k = UNITS_TO_INDEX[d - 1]
        if INDEX_TO_UNITS[k] != d:
            k -= 1
            self.free[k].append(q)
            q += INDEX_TO_UNITS[k] * UNIT
            d -= INDEX_TO_UNITS[k]
        self.free[UNITS_TO_INDEX[d - 1]].append(q)

    def grow(self, p, old_units):
        i0 = UNITS_TO_INDEX[old_units - 1]
        if i0 == UNITS_TO_INDEX[old_units]:
            return p
        q = self.take_units(old_units + 1)
        if q is not None:
            self.free[i0].append(p)
        return q

    def trim(self, p, old_units, new_units):
        i0 = UNITS_TO_INDEX[old_units - 1]
        i1 = UNITS_TO_INDEX[new_units - 1]
        if i0 == i1:
            return p
        if self.free[i1]:
            q = self.free[i1].pop()
            self.free[i0].append(p)
            return q
        self._split(p, i0, i1)
        return p

    def release(self, p, units):
        self.free[UNITS_TO_INDEX[units - 1]].append(p)

    def _merge(self):
        # The ring as a doubly linked list of block addresses; `units` marks its members
        # (the blocks whose stamp reads 0xFFFF).
        units, nxt, prv = {}, {}, {}
        head = None   # front of the ring
        for i in range(38):
            while self.free[i]:
                p = self.free[i].pop()
                units[p] = INDEX_TO_UNITS[i]
                nxt[p], prv[p] = head, None
                if head is not None:
                    prv[head] = p
                head = p

        def unlink(q):
            nonlocal head
            before, after = prv.pop(q), nxt.pop(q)
            if before is None:
                head = after
            else:
                nxt[before] = after
            if after is not None:
                prv[after] = before

        p = head
        while p is not None:
            while True:
                q = p + units[p] * UNIT
                if q not in units or units[p] + units[q] >= 0x10000:
                    break
                unlink(q)
                units[p] += units.pop(q)
            p = nxt[p]
        while head is not None:
            p = head
            n = units.pop(p)
            unlink(p)
            while n > 128:
                self.free[37].append(p)
                n -= 128
                p += 128 * UNIT
            k = UNITS_TO_INDEX[n - 1]
            if INDEX_TO_UNITS[k] != n:
                k -= 1
                r = n - INDEX_TO_UNITS[k]
                self.free[r - 1].append(p + (n - r) * UNIT)
            self.free[k].append(p)
