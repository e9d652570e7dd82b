// LzDecoder: the decoder of compression version 29 (and 36, the same format). A file's
// data is a sequence of LZ blocks (Huffman-coded literals and matches) and PPM blocks,
// both writing into one 4 MB circular window that is passed to the output, through any
// due filters, when it is nearly full and at the end of the file. In solid archives the
// window, tables, filters and model carry over from one file to the next, so one decoder
// serves a whole extraction run and its files must be decoded in archive order.
//
// Untrusted input: every stream is hostile until it has decoded. A damaged stream (input
// exhausted, read error, failed table block, failed filter definition, failed model) ends
// the current file's decoding the same way everywhere: the loop stops, what was decoded is
// flushed, and the caller's CRC check reports the damage. Nothing is reported from here.
// No input can make the decoder read or write outside its buffers or loop without
// consuming input: window positions are masked, input reads stay inside the buffer's slack,
// and every loop iteration decodes one item.
//
// The stages live in their own files: BitReader, HuffmanTable, LzTables, this file
// (state, input refill, table blocks, end of block), LzDecodeLoop.cpp (the hot loop and
// copyMatch), WindowOutput.cpp (flushWindow and the plain output path), and
// FilterQueue.cpp (filter definitions and runs) and PpmStage.cpp (PPM blocks).
#pragma once

#include "base/ByteArray.h"
#include "base/Types.h"
#include "unpack/BitReader.h"
#include "unpack/CodeBitReader.h"
#include "unpack/FilterMachine.h"
#include "unpack/FilterRecord.h"
#include "unpack/GrowArray.h"
#include "unpack/HuffmanTable.h"
#include "unpack/LzPpmInput.h"
#include "unpack/LzTables.h"
#include "unpack/PackedIo.h"
#include "unpack/PpmDecoder.h"

constexpr uint32_t kWindowSize = 0x400000;
constexpr uint32_t kWindowMask = kWindowSize - 1;
// The main loop flushes when fewer free bytes than this remain before flushedPos: the
// longest LZ item (a 258-byte match plus a distance bonus of 2) is this long.
constexpr uint32_t kWindowMargin = 260;

enum BlockKind : uint32_t { kBlockLz = 0, kBlockPpm = 1 };

// Bounds on what filter definitions may cost, whatever the stream says. Instructions: a
// file may spend a base of one full run plus an amount per byte of its declared size, and
// all files of the archive together a base plus an amount per packed byte read, so a small
// archive cannot buy minutes of looping. Memory: the definitions and pending applications
// held at once (their instructions and data) stay under a cap, and so does their number.
constexpr int64_t kFileFilterBase = 25000000;
constexpr int64_t kFileFilterPerByte = 64;
constexpr int64_t kArchiveFilterBase = 50000000;
constexpr int64_t kArchiveFilterPerPackedByte = 256;
constexpr size_t kMaxFilterMemory = 8u << 20;
constexpr size_t kMaxPendingFilters = 8192;

class LzDecoder {
 public:
  explicit LzDecoder(PackedIo& stream);
  ~LzDecoder();
  LzDecoder(const LzDecoder&) = delete;
  LzDecoder& operator=(const LzDecoder&) = delete;

  // Allocates the 4 MB window on first use (the only window size of the format) and
  // resets for a non-solid start.
  void init();
  void allocateWindow();
  void setExpectedSize(int64_t size) { expectedSize = size; }
  // The file just decoded went past its declared size or spent its filter allowance: its
  // data is damaged even where the CRC of what was written happens to match.
  bool outputDamaged() const { return writtenSize > expectedSize || filterAllowanceSpent; }
  // Decodes one file. Versions other than 29 and 36 decode nothing and write nothing.
  void decompress(int version, bool solid);

  // --- Stages, public for the stage files and their tests ------------------------------
  void resetState(bool solid);
  bool refillInput();
  bool readTableBlock();
  bool readEndOfBlock();
  bool readFilterFromLz();
  void flushWindow();
  void writeRange(uint32_t from, uint32_t to);
  void emitBytes(const uint8_t* data, uint32_t size);
  void resetFilters();
  // Guard before an item of `length` bytes: flushes first when the item would reach
  // flushedPos. False when that flush found the file overlong (stop at once).
  bool makeRoomFor(uint32_t length);
  // Bytes of the current file decoded into the window so far (flushed or not).
  int64_t fileWindowBytes() const {
    return flushedWindowBytes + int64_t((writePos - flushedPos) & kWindowMask);
  }
  // Once fileWindowBytes reaches completionCheckAt: flushes and decides whether the file
  // has all its declared bytes. False when the output went past them (damage).
  bool checkCompletion();
  // Copies a match inside the window (the caller has made room for it).
  void copyMatch(uint32_t length, uint32_t distance);

  // --- State ------------------------------------------------------------------------------
  // Input (reset at every file start, solid or not):
  //   input.bytePos/bitPos  next unread bit; at the top of each loop iteration
  //                         bytePos <= max(refillMark, inputEnd) <= kBufferSize, and one
  //                         item reads at most a few bytes past that, inside the slack.
  //   inputEnd              valid bytes in input.buffer, 0..kBufferSize.
  //   refillMark            inputEnd - 30: the loop refills once bytePos passes it.
  // Window (carried in solid mode):
  //   window                kWindowSize bytes, cleared when allocated.
  //   writePos              next position written; in [0, kWindowSize) between items.
  //   flushedPos            first position not yet passed to output. The bytes from
  //                         flushedPos up to writePos (circularly) are unflushed; writePos ==
  //                         flushedPos means none are, so an item must never make writePos
  //                         reach flushedPos from behind (makeRoomFor keeps that true).
  // Matches (carried): recentDistances (index 0 newest), prevMatchDistance/Length for 258,
  //   lowDistCarry and lowDistRepeats (after lowDist symbol 16, that many long distances
  //   reuse lowDistCarry as their low four bits).
  // Tables (carried): the five Huffman tables, prevLengths (the last table block's 404
  //   lengths, the base of delta blocks), tablesValid (a solid file may start without a
  //   table block), blockKind.
  // Output: expectedSize (set by the caller), writtenSize (bytes counted for this file;
  //   output stops at expectedSize). The file's decoding stops at its declared size:
  //   flushedWindowBytes counts the window bytes of this file that flushWindow has passed
  //   on, completionCheckAt is the window byte count at which checkCompletion looks next,
  //   and fileComplete is set once the output holds every declared byte; after that only
  //   control items (end of block, new tables, filter definitions) are taken, and a
  //   literal or match ends the file unread (a stream need not end with an end code).
  // Filters (carried): filterTable by filter number, pendingFilters in definition order
  //   (empty slots may sit anywhere; the order of the occupied ones is the order of
  //   definition), lastLengths per filter number, lastFilterIndex, pendingCount,
  //   filterMemory (see footprint in FilterQueue.cpp).
  // PPM (carried): ppmEscape, ppmFailed, the model (PpmDecoder) with its heap.
  PackedIo& stream;
  BitReader input;
  int32_t inputEnd = 0;
  int32_t refillMark = 0;

  uint8_t* window = nullptr;
  uint32_t writePos = 0;
  uint32_t flushedPos = 0;

  uint32_t recentDistances[4] = {};
  uint32_t prevMatchDistance = 0;
  uint32_t prevMatchLength = 0;
  int32_t lowDistCarry = 0;
  int32_t lowDistRepeats = 0;

  HuffmanTable mainTable;
  HuffmanTable distTable;
  HuffmanTable lowDistTable;
  HuffmanTable repLenTable;
  HuffmanTable preTable;
  uint8_t prevLengths[kTableLengths] = {};
  bool tablesValid = false;
  BlockKind blockKind = kBlockLz;

  int64_t expectedSize = 0;
  int64_t writtenSize = 0;
  int64_t flushedWindowBytes = 0;
  int64_t completionCheckAt = 0;
  uint32_t incompleteBlockRest = 0;  // set by flushWindow: bytes the waiting block still needs
  bool fileComplete = false;
  // Filter instructions this file and this decoder's archive may still spend.
  int64_t fileFilterAllowance = 0;
  int64_t archiveFilterAllowance = kArchiveFilterBase;
  bool filterAllowanceSpent = false;

  GrowArray<FilterRecord*> filterTable;
  GrowArray<FilterRecord*> pendingFilters;
  GrowArray<uint32_t> lastLengths;
  uint32_t lastFilterIndex = 0;
  size_t pendingCount = 0;   // occupied slots of pendingFilters
  size_t filterMemory = 0;   // bytes held by the records of both lists
  ByteArray filterBytes;  // the body of the definition being read
  FilterMachine filterMachine;
  CodeBitReader definitionReader;  // parses filterBytes (FilterQueue.cpp)

  uint32_t ppmEscape = 2;
  bool ppmFailed = false;
  PpmDecoder ppm;                  // the model lives until a header rebuilds or frees it
  LzPpmInput ppmInput{*this};      // its byte input on this decoder's stream

 private:
  // The main loop over items. False: stop at once without the final flush.
  bool decodeItems();
  bool decodePpmItem();
  // One item once the file is complete: control items only (LzDecoder.cpp).
  bool decodeItemAfterEnd();
  // PPM items back to back (PpmStage.cpp). False: stop at once.
  bool decodePpmRun();

  // The filter stage (FilterQueue.cpp).
  bool addFilter(uint32_t header, const uint8_t* bytes, uint32_t length);
  void queuePending(FilterRecord* record);
  void releasePending(size_t index);
  void releaseRecord(FilterRecord* record);
  bool chargeRecord(const FilterRecord& record);
  bool parseApplication(uint32_t header, uint32_t n, bool isNew, FilterRecord& definition,
                        FilterRecord& pending);
  void runFilter(FilterRecord& record);
  void runDueFilter(size_t index, uint32_t blockEnd);

  // The PPM stage (PpmStage.cpp).
  bool startPpmBlock();
  int32_t ppmDecodeChar();
  bool readFilterFromPpm();
};
