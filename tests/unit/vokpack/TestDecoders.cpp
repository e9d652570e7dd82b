// Test-side decoders; see TestDecoders.h.
#include "TestDecoders.h"

#include <stdexcept>

#include "crypt/Crc32.h"

namespace writertest {

std::u16string decodeUnicodePart(const Bytes& base, const Bytes& e, size_t n) {
  const size_t m = e.size();
  std::u16string w(n, u'\0');
  auto baseAt = [&](size_t j) -> unsigned { return j < base.size() ? base[j] : 0; };
  auto at = [&](size_t i) -> unsigned {
    if (i >= m) throw std::out_of_range("encoded part read past its end");
    return e[i];
  };
  const unsigned high = at(0);
  size_t i = 1, j = 0;
  unsigned flags = 0, flagBits = 0;
  while (i < m && j < n) {
    if (flagBits == 0) {
      flags = at(i++);
      flagBits = 8;
    }
    switch (flags >> 6) {
      case 0: w[j++] = char16_t(at(i++)); break;
      case 1: w[j++] = char16_t(at(i++) + high * 256); break;
      case 2: w[j++] = char16_t(at(i) + at(i + 1) * 256); i += 2; break;
      case 3: {
        const unsigned len = at(i++);
        if (len & 0x80) {
          const unsigned corr = at(i++);
          for (unsigned k = 0; k < (len & 0x7F) + 2 && j < n; ++k, ++j)
            w[j] = char16_t(((baseAt(j) + corr) % 256) + high * 256);
        } else {
          for (unsigned k = 0; k < len + 2 && j < n; ++k, ++j) w[j] = char16_t(baseAt(j));
        }
        break;
      }
    }
    flags = (flags << 2) % 256;
    flagBits -= 2;
  }
  if (j >= n) j = n - 1;
  w.resize(j);
  return w;
}

std::vector<WalkedBlock> walkArchive(const Bytes& file, size_t start) {
  std::vector<WalkedBlock> blocks;
  size_t pos = start + 7;
  while (pos + 7 <= file.size()) {
    WalkedBlock b;
    b.offset = pos;
    b.type = file[pos + 2];
    b.flags = le16(file, pos + 3);
    b.hdrSize = le16(file, pos + 5);
    if (b.hdrSize < 7 || pos + b.hdrSize > file.size()) throw std::runtime_error("bad block");
    b.header.assign(file.begin() + pos, file.begin() + pos + b.hdrSize);
    b.crcOk = uint16_t(Crc32Of(b.header.data() + 2, b.hdrSize - 2)) == le16(b.header, 0);
    size_t next = pos + b.hdrSize;
    if (b.type == 0x74 || b.type == 0x7A) {
      const bool large = b.flags & 0x0100;
      b.packedSize = le32(b.header, 7) | (large ? uint64_t(le32(b.header, 32)) << 32 : 0);
      b.unpackedSize = le32(b.header, 11) | (large ? uint64_t(le32(b.header, 36)) << 32 : 0);
      b.dataCrc = le32(b.header, 16);
      b.dosTime = le32(b.header, 20);
      b.attributes = le32(b.header, 28);
      const size_t nameAt = large ? 40 : 32;
      b.name.assign(b.header.begin() + nameAt, b.header.begin() + nameAt + le16(b.header, 26));
      if (next + b.packedSize > file.size()) throw std::runtime_error("data past the end");
      b.data.assign(file.begin() + next, file.begin() + next + b.packedSize);
      next += b.packedSize;
    }
    blocks.push_back(b);
    if (b.type == 0x7B) break;
    pos = next;
  }
  return blocks;
}

}  // namespace writertest
