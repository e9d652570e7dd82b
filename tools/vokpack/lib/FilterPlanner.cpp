// Choosing, applying and describing filters for one file.
#include "FilterPlanner.h"

#include <algorithm>
#include <cstdlib>

#include "BitWriter.h"
#include "FilterAssembler.h"
#include "FilterTransforms.h"

namespace vokpack {

namespace {

using Kind = FilterOptions::Kind;

// Block sizes: the machine memory holds the block (code filters) or the block and its
// output behind it (prediction filters); the capitals escape may double a block.
constexpr size_t kCodeBlock = 0x3B000;
constexpr size_t kPredictionBlock = 0x1D000;
constexpr size_t kCapitalsBlock = 0xE000;

void putNumber(BitWriter& w, uint32_t v) {
  if (v < 16) w.put(0, 2), w.put(v, 4);
  else if (v < 256) w.put(1, 2), w.put(v, 8);
  else if (v < 0x10000) w.put(2, 2), w.put(v, 16);
  else w.put(3, 2), w.put(v, 32);
}

StandardFilter standardOf(Kind kind) {
  switch (kind) {
    case Kind::X86: return StandardFilter::X86Calls;
    case Kind::X86Jumps: return StandardFilter::X86CallsJumps;
    case Kind::Ia64: return StandardFilter::Ia64;
    case Kind::Delta: return StandardFilter::Delta;
    case Kind::Rgb: return StandardFilter::Rgb;
    case Kind::Audio: return StandardFilter::Audio;
    default: return StandardFilter::Capitals;
  }
}

Bytes programFor(Kind kind, bool interpreted) {
  if (interpreted && (kind == Kind::X86 || kind == Kind::X86Jumps)) return x86FilterProgram(kind == Kind::X86Jumps);
  if (interpreted && kind == Kind::Delta) return deltaFilterProgram();
  return standardBytecode(standardOf(kind));
}

bool parseNumber(const std::string& text, uint32_t& value) {
  char* end = nullptr;
  const unsigned long v = strtoul(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || v == 0 || v > 0xFFFF) return false;
  value = uint32_t(v);
  return true;
}

}  // namespace

bool parseFilterOption(const std::string& text, FilterOptions& o) {
  std::vector<std::string> parts;
  for (size_t from = 0;;) {
    const size_t colon = text.find(':', from);
    parts.push_back(text.substr(from, colon - from));
    if (colon == std::string::npos) break;
    from = colon + 1;
  }
  o.interpreted = parts.size() > 1 && parts.back() == "vm";
  if (o.interpreted) parts.pop_back();
  const std::string& name = parts[0];
  if (name == "none") o.kind = Kind::None;
  else if (name == "auto") o.kind = Kind::Auto;
  else if (name == "x86") o.kind = Kind::X86Jumps;
  else if (name == "x86e8") o.kind = Kind::X86;
  else if (name == "ia64") o.kind = Kind::Ia64;
  else if (name == "capitals") o.kind = Kind::Capitals;
  else if (name == "delta" && parts.size() == 2) o.kind = Kind::Delta;
  else if (name == "audio" && parts.size() == 2) o.kind = Kind::Audio;
  else if (name == "rgb" && (parts.size() == 2 || parts.size() == 3)) o.kind = Kind::Rgb;
  else return false;
  if (o.kind == Kind::Delta || o.kind == Kind::Audio) return parts.size() == 2 && parseNumber(parts[1], o.channels);
  if (o.kind == Kind::Rgb) {
    o.greenPos = 0;
    if (!parseNumber(parts[1], o.width) || o.width % 3 != 0) return false;
    if (parts.size() == 3 && parts[2] != "0" && !parseNumber(parts[2], o.greenPos)) return false;
    return true;
  }
  return parts.size() == 1 && (!o.interpreted || o.kind == Kind::X86 || o.kind == Kind::X86Jumps);
}

Bytes filterDefinitionBytes(const Bytes& code, uint32_t length, const std::vector<std::pair<int, uint32_t>>& registers) {
  BitWriter body;
  uint8_t header = 0x20;  // the block length follows
  if (!code.empty()) {
    header |= 0x80;
    putNumber(body, 0);  // filter number value 0: a fresh table, this is filter 0
  }
  putNumber(body, 0);    // the block starts here
  putNumber(body, length);
  if (!registers.empty()) {
    header |= 0x10;
    uint32_t mask = 0;
    for (const auto& r : registers) mask |= 1u << r.first;
    body.put(mask, 7);
    for (int i = 0; i < 7; i++)
      for (const auto& r : registers)
        if (r.first == i) putNumber(body, r.second);
  }
  if (!code.empty()) {
    putNumber(body, uint32_t(code.size()));
    for (uint8_t b : code) body.put(b, 8);
  }
  const Bytes bytes = body.finish();
  const size_t n = bytes.size();
  Bytes out;
  if (n <= 6) {
    out.push_back(uint8_t(header | (n - 1)));
  } else if (n - 7 < 256) {
    out.push_back(uint8_t(header | 6));
    out.push_back(uint8_t(n - 7));
  } else {
    out.push_back(uint8_t(header | 7));
    out.push_back(uint8_t(n >> 8));
    out.push_back(uint8_t(n));
  }
  out.insert(out.end(), bytes.begin(), bytes.end());
  return out;
}

FilteredData planFilters(const uint8_t* data, size_t size, const FilterOptions& options) {
  FilteredData result;
  Kind kind = options.kind;
  if (kind == Kind::Auto) kind = looksLikeX86(data, size) ? Kind::X86Jumps : Kind::None;
  if (kind == Kind::None || size == 0) {
    result.data.assign(data, data + size);
    return result;
  }
  const bool codeFilter = kind == Kind::X86 || kind == Kind::X86Jumps || kind == Kind::Ia64;
  const size_t blockSize = codeFilter ? kCodeBlock : kind == Kind::Capitals ? kCapitalsBlock : kPredictionBlock;
  const Bytes code = programFor(kind, options.interpreted);
  std::vector<std::pair<int, uint32_t>> registers;
  if (kind == Kind::Delta || kind == Kind::Audio) registers = {{0, options.channels}};
  if (kind == Kind::Rgb) registers = {{0, options.width}, {1, options.greenPos}};

  result.data.reserve(size + size / 16);
  for (size_t at = 0; at < size; at += blockSize) {
    const size_t n = std::min(blockSize, size - at);
    Bytes block(data + at, data + at + n);
    bool filtered = true;
    switch (kind) {
      case Kind::X86:
      case Kind::X86Jumps:
        // Some targets cannot be coded beyond 2 GB into a file; such a block goes plain.
        filtered = x86Forward(block.data(), n, uint32_t(at), kind == Kind::X86Jumps);
        break;
      case Kind::Ia64: ia64Forward(block.data(), n, uint32_t(at)); break;
      case Kind::Delta: block = deltaForward(data + at, n, options.channels); break;
      case Kind::Rgb: block = rgbForward(data + at, n, options.width, options.greenPos); break;
      case Kind::Audio: block = audioForward(data + at, n, options.channels); break;
      default: block = capitalsForward(data + at, n); break;
    }
    if (filtered || at == 0) {  // the first definition carries the code, if need be over 0 bytes
      FilterDefinition d;
      d.position = result.data.size();
      d.bytes = filterDefinitionBytes(at == 0 ? code : Bytes(), filtered ? uint32_t(block.size()) : 0, registers);
      result.definitions.push_back(std::move(d));
    }
    result.data.insert(result.data.end(), block.begin(), block.end());
  }
  return result;
}

}  // namespace vokpack
