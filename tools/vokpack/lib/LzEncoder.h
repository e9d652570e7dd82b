// LzEncoder: the compressor for compression version 29's LZ blocks, at levels 1 (method
// 0x31, fastest) to 5 (0x35, best). It finds matches over the 4 MB window with hash
// chains (greedy at the low levels, lazy at the higher ones), maps them to the cheapest
// code the decoder's state allows (the previous match, the four recent distances, short
// distances, long matches with the low-distance repeat), and writes Huffman table blocks
// (plain or as changes against the previous lengths) whenever the statistics change.
// Solid mode carries the window, the recent distances and the tables into the next file.
#pragma once

#include <stdint.h>

#include <memory>
#include <utility>
#include <vector>

#include "Bytes.h"
#include "Progress.h"

namespace vokpack {

class LzEncoder {
 public:
  explicit LzEncoder(int level);
  ~LzEncoder();

  // Compresses one file. solid: the file follows the previous one in a solid set (the
  // decoder keeps its window and tables); otherwise everything starts afresh.
  Bytes encode(const uint8_t* data, size_t size, bool solid);

  // Files that mix LZ blocks with PPM blocks, one part at a time. beginFile starts a file
  // (afresh unless solid). encodePart codes a part as LZ blocks and returns its bytes; a
  // part that is not the file's last ends with "256, 1" (a table block follows, which the
  // caller may make a PPM block) and the next LZ part starts with a table block. leavePart
  // is called before a part that another block kind codes: it returns the bytes that end
  // the LZ side first (empty unless a solid file starts with tables in force), then the
  // part's bytes pass through skipPart into the window and history.
  void beginFile(bool solid);
  Bytes encodePart(const uint8_t* data, size_t size, bool endOfFile);
  Bytes leavePart();
  void skipPart(const uint8_t* data, size_t size);

  // Filtered files: encodeData codes bytes of the current part without ending it, and
  // defineFilter writes a filter definition (main symbol 257 and its bytes, each as 8 bits)
  // at that point, so that the definition stands in front of the block it describes.
  void encodeData(const uint8_t* data, size_t size);
  void defineFilter(const Bytes& definition);
  // Codes bytes of the current part as encodeData does, each definition written where
  // its position (ascending, at most size) is reached: the best level parses the bytes
  // as one stretch, the other levels piece by piece.
  void encodeDefined(const uint8_t* data, size_t size, const std::vector<std::pair<size_t, Bytes>>& definitions);

  // What the encoder has written so far, by kind (tests check that every form is used).
  struct Counts {
    uint64_t literals = 0, newMatches = 0, shortMatches = 0, previousMatch = 0;
    uint64_t repeats[4] = {};
    uint64_t lowRepeats = 0;  // lowDist symbol 16
    uint64_t filters = 0;     // definitions (symbol 257)
    uint64_t plainTables = 0, deltaTables = 0, reusedTables = 0, keptTables = 0, droppedTables = 0;
    // Best level: table blocks whose second parse led to other code lengths than the first.
    uint64_t repricedTables = 0;
  };
  const Counts& counts() const;

  // Counts the bytes parsed (none: not counted).
  void setProgress(Progress* progress);

  // At the best level a long stretch of one file is cut into segments of segmentBytes
  // (0: 8 MB) whatever the thread count; all but the first are parsed apart, up to
  // `threads` at once (1: one after the other); a shorter stretch has its matches searched
  // ahead by up to `threads` workers (MatchAhead). The output depends on the segment size
  // only, never on the threads. Set before the first byte is encoded.
  void setParallel(unsigned threads, size_t segmentBytes = 0);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace vokpack
