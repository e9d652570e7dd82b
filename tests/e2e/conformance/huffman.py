"""Canonical prefix codes: lengths from symbol counts (at most 15 bits) and the codes a
set of lengths defines (shorter codes first, equal lengths in symbol order)."""
import heapq

MAX_LENGTH = 15


def lengths_for(counts, size):
    """Code lengths for an alphabet of `size` symbols; counts maps used symbols to counts."""
    used = {s: c for s, c in counts.items() if c > 0}
    lengths = [0] * size
    if not used:
        return lengths
    if len(used) == 1:
        lengths[next(iter(used))] = 1  # a single code of one bit
        return lengths
    scale = 1
    while True:
        heap = [(max(1, c // scale), i, [s]) for i, (s, c) in enumerate(sorted(used.items()))]
        heapq.heapify(heap)
        depth = dict.fromkeys(used, 0)
        tie = len(heap)
        while len(heap) > 1:
            c1, _, a = heapq.heappop(heap)
            c2, _, b = heapq.heappop(heap)
            for s in a + b:
                depth[s] += 1
            heapq.heappush(heap, (c1 + c2, tie, a + b))
            tie += 1
        if max(depth.values()) <= MAX_LENGTH:
            for s, d in depth.items():
                lengths[s] = d
            return lengths
        scale *= 2


def codes_for(lengths):
    """symbol -> (code, length) for every symbol with a non-zero length."""
    count = [0] * (MAX_LENGTH + 1)
    for n in lengths:
        if n:
            count[n] += 1
    first = [0] * (MAX_LENGTH + 2)
    code = 0
    for n in range(1, MAX_LENGTH + 1):
        code = (code + count[n - 1]) << 1 if n > 1 else 0
        first[n] = code
    nxt = first[:]
    codes = {}
    for s, n in enumerate(lengths):
        if n:
            codes[s] = (nxt[n], n)
            nxt[n] += 1
    return codes
