// Little-endian bytes shared by the block builder, the archive writer and the resource writer.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

namespace vokpack {

using Bytes = std::vector<uint8_t>;

inline void put8(Bytes& out, uint8_t v) { out.push_back(v); }

inline void put16(Bytes& out, uint16_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}

inline void put32(Bytes& out, uint32_t v) {
  put16(out, uint16_t(v));
  put16(out, uint16_t(v >> 16));
}

inline void putBytes(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }

inline void putText(Bytes& out, const std::string& text) { out.insert(out.end(), text.begin(), text.end()); }

inline Bytes bytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Overwrites a 16-bit field already in the buffer.
inline void poke16(Bytes& out, size_t at, uint16_t v) {
  out[at] = uint8_t(v);
  out[at + 1] = uint8_t(v >> 8);
}

inline void poke32(Bytes& out, size_t at, uint32_t v) {
  poke16(out, at, uint16_t(v));
  poke16(out, at + 2, uint16_t(v >> 16));
}

// Fields read back from bytes the caller has checked to be long enough.
inline uint16_t get16(const Bytes& in, size_t at) { return uint16_t(in[at] | in[at + 1] << 8); }
inline uint32_t get32(const Bytes& in, size_t at) { return uint32_t(get16(in, at)) | uint32_t(get16(in, at + 2)) << 16; }

}  // namespace vokpack
