"""The carry-less range coder of PPM blocks. The encoder keeps low and range exactly as the
decoder does (same divisions, same normalisation points) and writes the top byte of low
whenever the decoder would shift one in; four bytes of low end the block."""

MASK = 0xFFFFFFFF
TOP = 1 << 24
BOTTOM = 1 << 15


class RangeEncoder:
    def __init__(self):
        self.low = 0
        self.range = MASK
        self.out = bytearray()

    def encode(self, low_count, high_count, total):
        """The sub-range [low_count, high_count) of total, then the decoder's normalisation."""
        assert 0 <= low_count < high_count <= total, (low_count, high_count, total)
        self.range //= total
        self._narrow(low_count, high_count)

    def encode_shift(self, low_count, high_count, bits):
        """The same for a total of 2 ** bits, which the decoder takes with a shift."""
        assert 0 <= low_count < high_count <= 1 << bits, (low_count, high_count, bits)
        self.range >>= bits
        self._narrow(low_count, high_count)

    def _narrow(self, low_count, high_count):
        self.low = (self.low + self.range * low_count) & MASK
        self.range = (self.range * (high_count - low_count)) & MASK
        while True:
            if (self.low ^ (self.low + self.range)) & MASK < TOP:
                pass
            elif self.range < BOTTOM:
                self.range = -self.low & (BOTTOM - 1)
            else:
                return
            self.out.append(self.low >> 24)
            self.low = (self.low << 8) & MASK
            self.range = (self.range << 8) & MASK

    def finish(self):
        """The coded bytes: four of low follow the last symbol."""
        for _ in range(4):
            self.out.append(self.low >> 24)
            self.low = (self.low << 8) & MASK
        return bytes(self.out)

