"""Most-significant-bit-first bit writer, the order in which the decoder reads."""


class BitWriter:
    def __init__(self):
        self.out = bytearray()
        self.acc = 0
        self.used = 0  # bits in acc

    def put(self, value, count):
        assert 0 <= value < (1 << count) or count == 0, (value, count)
        for i in range(count - 1, -1, -1):
            self.acc = (self.acc << 1) | ((value >> i) & 1)
            self.used += 1
            if self.used == 8:
                self.out.append(self.acc)
                self.acc = self.used = 0

    def align(self):
        if self.used:
            self.put(0, 8 - self.used)

    def number(self, v):
        """The variable-length number of filter definitions and filter code."""
        v &= 0xFFFFFFFF
        if v < 16:
            self.put(0, 2)
            self.put(v, 4)
        elif v < 256:
            self.put(1, 2)
            self.put(v, 8)
        elif v >= 0xFFFFFF00:
            self.put(1, 2)
            self.put(0, 4)
            self.put(v & 0xFF, 8)
        elif v < 0x10000:
            self.put(2, 2)
            self.put(v, 16)
        else:
            self.put(3, 2)
            self.put(v >> 16, 16)
            self.put(v & 0xFFFF, 16)

    def raw(self, data):
        """Whole bytes at a byte boundary."""
        assert self.used == 0
        self.out += data

    def bits_written(self):
        return len(self.out) * 8 + self.used

    def data(self):
        """The bytes, the last one padded with zero bits."""
        tail = bytes([self.acc << (8 - self.used)]) if self.used else b""
        return bytes(self.out) + tail
