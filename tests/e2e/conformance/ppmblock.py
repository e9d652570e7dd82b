"""A PPM block inside a file's stream: its header (new model with order and heap size, or
the model kept; optionally a new escape byte), then bytes coded by the model: literals,
and after the escape byte the codes 0 (a new block follows), 2 (end of the file's data),
3 (a filter definition), 4 (a match with distance and length), 5 (a run at distance 1)
and any other value (the escape byte as a literal)."""
from .rangecoder import RangeEncoder

NEW_TABLES, END_OF_FILE, FILTER, MATCH, RUN = 0, 2, 3, 4, 5


def order_bits(order):
    """The header's five order bits: orders 2-16 directly, 19 to 64 in steps of 3."""
    if order <= 16:
        assert order >= 2
        return order - 1
    assert (order - 16) % 3 == 0 and order <= 64
    return (order - 16) // 3 + 15


class PpmBlock:
    def __init__(self, lz_file, order=None, mb=None, escape=None):
        self.lz = lz_file
        state = lz_file.s
        self.model = state.ppm
        header = bytearray([0x80])
        if order is not None:
            header[0] |= 0x20 | order_bits(order)
            header.append(mb - 1)
            self.model.start(order, mb)
        assert self.model.order is not None, "a block that keeps the model needs one"
        if escape is not None:
            header[0] |= 0x40
            header.append(escape)
            state.escape = escape
        self.header = bytes(header)
        self.rc = self.model.rc = RangeEncoder()
        self.data = None

    def _code(self, data):
        encode = self.model.encode
        for b in data:
            encode(b)

    def text(self, data, literal_code=1):
        """Bytes as literals; the escape byte goes as escape + literal_code (1 or 6-255)."""
        esc = self.lz.s.escape
        data = bytes(data)
        start = 0
        while True:
            k = data.find(esc, start)
            self._code(data[start:len(data) if k < 0 else k])
            if k < 0:
                break
            self._code((esc, literal_code))
            start = k + 1
        self.lz.s.window += data
        return self

    def match(self, length, distance):
        """Code 4: distance 2 to 2**24 + 1, length 32 to 287."""
        d = distance - 2
        self._code((self.lz.s.escape, MATCH, d >> 16, (d >> 8) & 0xFF, d & 0xFF, length - 32))
        self.lz._copy(length, distance)
        return self

    def run(self, length):
        """Code 5: the previous byte repeated, length 4 to 259."""
        self._code((self.lz.s.escape, RUN, length - 4))
        self.lz._copy(length, 1)
        return self

    def filter(self, definition):
        self._code((self.lz.s.escape, FILTER))
        self._code(definition.ppm_bytes())
        return self

    def end_file(self):
        self._code((self.lz.s.escape, END_OF_FILE))
        return self.close()

    def lz_tables(self, **options):
        """Code 0 and an LZ table block: the file goes on with LZ."""
        self._code((self.lz.s.escape, NEW_TABLES))
        self.close()
        return self.lz.tables(**options)

    def ppm(self, **options):
        """Code 0 and another PPM block."""
        self._code((self.lz.s.escape, NEW_TABLES))
        self.close()
        return self.lz.ppm(**options)

    def close(self):
        """The block's bytes; a block left open ends with the file's packed data."""
        if self.data is None:
            self.data = self.header + self.rc.finish()
        return self.lz
