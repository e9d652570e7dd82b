// The PPM item of the LZ loop, reduced to what the model tests need.
#include "PpmTestStream.h"

namespace ppmtest {

namespace {

bool readFilter(PpmDecoder& decoder, StreamResult& result) {
  Bytes def;
  const int h = decoder.decodeByte();
  if (h < 0) return false;
  def.push_back(uint8_t(h));
  int length = (h & 7) + 1;
  if (length == 7) {
    const int b = decoder.decodeByte();
    if (b < 0) return false;
    length = b + 7;
  } else if (length == 8) {
    const int b1 = decoder.decodeByte(), b2 = decoder.decodeByte();
    if (b1 < 0 || b2 < 0) return false;
    length = b1 * 256 + b2;
  }
  for (int i = 0; i < length; i++) {
    const int b = decoder.decodeByte();
    if (b < 0) return false;
    def.push_back(uint8_t(b));
  }
  result.filters.push_back(def);
  return true;
}

void copyMatch(Bytes& out, uint32_t length, uint32_t distance) {
  for (uint32_t i = 0; i < length; i++)
    out.push_back(distance <= out.size() ? out[out.size() - distance] : 0);
}

}  // namespace

StreamResult readPpmStream(PpmDecoder& decoder, MemorySource& source, int32_t& escape, size_t maxBytes) {
  StreamResult result;
  result.blocks = 1;
  if (!decoder.readPpmHeader(source, escape)) {
    result.failed = true;
    return result;
  }
  while (result.out.size() < maxBytes) {
    const int c = decoder.decodeByte();
    if (c < 0) {
      result.failed = true;
      break;
    }
    if (c != escape) {
      result.out.push_back(uint8_t(c));
      continue;
    }
    const int n = decoder.decodeByte();
    if (n == 2 || n < 0) {
      result.ended = n == 2;
      result.failed = n < 0;
      break;
    }
    if (n == 0) {
      result.blocks++;
      if (!decoder.readPpmHeader(source, escape)) {
        result.failed = true;
        break;
      }
    } else if (n == 3) {
      if (!readFilter(decoder, result)) {
        result.failed = true;
        break;
      }
    } else if (n == 4) {
      int b[4];
      for (int& v : b) v = decoder.decodeByte();
      if (b[0] < 0 || b[1] < 0 || b[2] < 0 || b[3] < 0) {
        result.failed = true;
        break;
      }
      copyMatch(result.out, uint32_t(b[3]) + 32, uint32_t(b[0]) * 65536 + uint32_t(b[1]) * 256 + uint32_t(b[2]) + 2);
    } else if (n == 5) {
      const int b = decoder.decodeByte();
      if (b < 0) {
        result.failed = true;
        break;
      }
      copyMatch(result.out, uint32_t(b) + 4, 1);
    } else {
      result.out.push_back(uint8_t(escape));
    }
  }
  return result;
}

}  // namespace ppmtest

namespace ppmtest {

namespace {

struct Lcg {
  uint32_t s;
  uint32_t next() {
    s = s * 1664525u + 1013904223u;
    return s >> 8;
  }
};

}  // namespace

Bytes textSample(size_t size, uint32_t seed) {
  static const char* const words[] = {
      "the", "archive", "module", "of", "and", "extract", "files", "into", "a", "folder",
      "when", "user", "starts", "program", "it", "reads", "comment", "script", "shows", "dialog",
      "compressed", "data", "window", "model", "context", "order", "symbol", "frequency", "escape", "is"};
  Lcg rng{seed};
  Bytes out;
  size_t column = 0;
  while (out.size() < size) {
    const char* w = words[rng.next() % 30];
    if (column == 0 && (rng.next() & 3) == 0) w = "The";
    for (const char* p = w; *p; p++) out.push_back(uint8_t(*p));
    column += 1;
    const uint32_t r = rng.next() % 16;
    if (r == 0 || column > 12) {
      out.push_back('.');
      out.push_back('\n');
      column = 0;
    } else {
      out.push_back(r == 1 ? ',' : ' ');
      if (r == 1) out.push_back(' ');
    }
  }
  out.resize(size);
  return out;
}

Bytes binarySample(size_t size, uint32_t seed) {
  Lcg rng{seed};
  Bytes out;
  uint32_t counter = 1000;
  while (out.size() < size) {
    counter += rng.next() % 7;
    const uint32_t fields[3] = {counter, 0x00400000u + (rng.next() % 64) * 16, rng.next() % 3};
    for (uint32_t f : fields)
      for (int i = 0; i < 4; i++) out.push_back(uint8_t(f >> (8 * i)));
  }
  out.resize(size);
  return out;
}

Bytes randomSample(size_t size, uint32_t seed) {
  Lcg rng{seed};
  Bytes out(size);
  for (auto& b : out) b = uint8_t(rng.next());
  return out;
}

Bytes allByteValues(size_t rounds) {
  Bytes out;
  Lcg rng{7};
  for (size_t r = 0; r < rounds; r++) {
    for (int b = 0; b < 256; b++) out.push_back(uint8_t(b));
    for (int b = 0; b < 256; b++) out.push_back(uint8_t(rng.next()));
  }
  return out;
}

}  // namespace ppmtest
