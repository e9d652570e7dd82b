// Test-side tools for the LZ decoder: a most-significant-bit-first writer for hand-built
// streams, a table block in which every code has a fixed width (so that a main symbol is
// written as its own 9-bit number), and a decoder run over a memory stream.
#pragma once

#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include "archive/PackedStream.h"
#include "unpack/LzDecoder.h"

namespace lztest {

using Bytes = std::vector<uint8_t>;

class Bits {
 public:
  // The low n bits of v, highest first.
  Bits& put(uint32_t v, unsigned n) {
    for (unsigned i = n; i-- > 0;) {
      if (used_ == 0) bytes_.push_back(0);
      if ((v >> i) & 1) bytes_.back() |= uint8_t(0x80 >> used_);
      used_ = (used_ + 1) & 7;
    }
    return *this;
  }
  Bits& align() {
    used_ = 0;
    return *this;
  }
  // Ends the stream with zero padding bytes, as a real stream would have more data behind.
  Bytes done(size_t padding = 8) const {
    Bytes b = bytes_;
    b.insert(b.end(), padding, 0);
    return b;
  }
  size_t size() const { return bytes_.size(); }

  // Fixed-width codes of uniformTables(): main 9 bits, distance slot 6, low bits 5,
  // repeat length slot 5.
  Bits& main(uint32_t symbol) { return put(symbol, 9); }
  Bits& dist(uint32_t slot) { return put(slot, 6); }
  Bits& low(uint32_t q) { return put(q, 5); }
  Bits& repLen(uint32_t slot) { return put(slot, 5); }

  // A table block (byte-aligned) giving every main symbol length 9, every distance slot
  // length 6 and every low-distance and repeat-length symbol length 5. All pre-code
  // lengths are 5, so pre-code symbol c is written as the 5-bit number c.
  Bits& uniformTables(bool delta = false) {
    align();
    put(0, 1);             // LZ block
    put(delta ? 1 : 0, 1);  // keep previous lengths as the base?
    for (int i = 0; i < 20; i++) put(5, 4);  // pre-code lengths
    for (int i = 0; i < 299; i++) put(delta ? 0 : 9, 5);
    for (int i = 0; i < 60; i++) put(delta ? 0 : 6, 5);
    for (int i = 0; i < 17 + 28; i++) put(delta ? 0 : 5, 5);
    return *this;
  }
  // Symbol 256 and "00" / "01" / "1".
  Bits& endOfFileKeepTables() { return main(256).put(0, 2); }
  Bits& endOfFileDropTables() { return main(256).put(1, 2); }
  Bits& newTables() { return main(256).put(1, 1).uniformTables(); }

  Bits& literal(uint8_t c) { return main(c); }
  Bits& literals(const std::string& text) {
    for (unsigned char c : text) main(c);
    return *this;
  }

 private:
  Bytes bytes_;
  unsigned used_ = 0;
};

// A decoder over a memory stream; solid files go through the same decoder in turn.
class Harness {
 public:
  Harness() : decoder(stream) { decoder.init(); }

  // Decodes one file of at most `expected` bytes (the decoder stops its plain output there).
  std::string decode(const Bytes& packed, int64_t expected, bool solid = false, int version = 29,
                     uint32_t piece = 0) {
    output.assign(size_t(expected) + 1, 0);
    stream.resetStream();
    stream.fromMemory(packed.data(), packed.size(), piece);
    stream.toMemory(output.data(), uint32_t(output.size()));
    decoder.setExpectedSize(expected);
    decoder.decompress(version, solid);
    return std::string(reinterpret_cast<char*>(output.data()), size_t(stream.unpackedWritten));
  }

  PackedStream stream;
  LzDecoder decoder;
  Bytes output;
};

}  // namespace lztest
