// PpmEncoder: writes PPM blocks of the compressed stream. The model is the module's own
// PpmModel, driven by the byte to encode instead of by a decoded count, so encoder and
// decoder cannot drift apart. Besides plain bytes a block carries escapes: the escape
// byte itself, long matches (escape 4), byte runs (escape 5), filter definitions
// (escape 3), a switch to a new table block (escape 0) and the end of a file (escape 2).
#pragma once

#include <stdint.h>

#include <utility>
#include <vector>

#include "Bytes.h"
#include "Progress.h"
#include "RangeEncoder.h"
#include "unpack/PpmModel.h"

namespace vokpack {

struct PpmOptions {
  int order = 22;    // 2 to 64; see representableOrder
  int memoryMb = 0;  // heap of the model, 1 to 256 MB; 0: fitted to the data (ppmMemoryFor)
  int escape = -1;    // the escape byte; -1 lets ppmCompress pick the rarest byte
  bool matches = true;  // long repeats and runs through escapes 4 and 5
};

// Matches a PPM block can carry.
constexpr uint32_t kPpmRunMin = 4, kPpmRunMax = 259;         // distance 1 (escape 5)
constexpr uint32_t kPpmMatchMin = 32, kPpmMatchMax = 287;    // escape 4
constexpr uint32_t kPpmMatchDistanceMax = (1u << 24) + 1;

class PpmEncoder {
 public:
  // Orders above 16 are coded in steps of 3 (19, 22, ..., 64); others round down to one.
  static int representableOrder(int order);

  // Starts a block at a byte boundary of out. newModel builds a fresh model of the
  // options' order and memory (the first block needs one); escape >= 0 announces a new
  // escape byte, which holds for this and the following blocks.
  void beginBlock(Bytes& out, bool newModel, const PpmOptions& options, int escape);
  void putLiteral(uint8_t byte);
  void putMatch(uint32_t distance, uint32_t length);
  // A filter definition (header byte, length bytes and body as the LZ stream has them).
  void putFilter(const Bytes& definition);
  // Escape 0: the next block (LZ or PPM) starts at the next byte of out.
  void endBlock() { finish(0); }
  // Escape 2: the file's data end here.
  void endFile() { finish(2); }

  int escape() const { return escape_; }
  // A non-solid file start puts the decoder's escape byte back to 2.
  void resetEscape() { escape_ = 2; }
  bool hasModel() const { return model_.heap.exists(); }
  const PpmModel& model() const { return model_; }

 private:
  void codeByte(uint8_t byte);
  void finish(uint8_t code);

  PpmModel model_;
  RangeEncoder rc_;
  int escape_ = 2;
};

// Filter definitions by position in the data: each is written before the byte at its position.
using PlacedDefinitions = std::vector<std::pair<size_t, Bytes>>;

// Codes data into the open block: literals, and where options.matches is set, runs and
// long repeats found in the data (including history in front of data: the first
// `history` bytes are already in the decoder's window and are only searched). The
// definitions placed in [history, size) are written where coding reaches them; no
// repeat runs across one.
void ppmEncodeData(PpmEncoder& encoder, const uint8_t* data, size_t size, size_t history,
                   const PpmOptions& options, Progress* progress = nullptr,
                   const PlacedDefinitions* definitions = nullptr);

// The model memory for `bytes` bytes of data when the options leave it open: a full model
// restarts and forgets, which costs more than the memory on large texts, so about four
// times the data, at least 16 and at most 128 MB (what the reader must allocate).
int ppmMemoryFor(uint64_t bytes);

// The least frequent byte value of data (ties: the lowest value).
int rarestByte(const uint8_t* data, size_t size);

// A whole file's stream as one PPM block with a fresh model, ended by escape 2.
Bytes ppmCompress(const uint8_t* data, size_t size, const PpmOptions& options);

}  // namespace vokpack
