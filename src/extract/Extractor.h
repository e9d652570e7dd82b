// The extraction run: for each archive of the options, open and check it and feed every
// block header to the per-block step until it says stop. The extractor is itself the
// packed stream of the run and owns the one decoder, so solid state carries over.
#pragma once

#include "archive/ExtractOptions.h"
#include "archive/PackedStream.h"
#include "base/Types.h"
#include "unpack/LzDecoder.h"

class ArchiveReader;
struct FileHeader;

class Extractor : public PackedStream {
 public:
  Extractor();
  ~Extractor() override;

  void Run(ExtractOptions& options);

  // Per-block step; true to read the next header.
  bool processBlock(ExtractOptions& options, ArchiveReader& archive, int32_t headerSize);

  LzDecoder decoder;
  uint64_t totalBytes = 0, doneBytes = 0;
  int64_t archiveBytes = 0;
  // Time spent copying and decoding file data in this run, with its reads, checks and
  // writes but without the prompts before each file: the extraction pass's decode timer.
  uint64_t decodeMicros = 0;
  char password[kPasswordSize] = {};
  bool havePassword = false;
  uint32_t filesExtracted = 0;
  uint32_t matchedCount = 0;
  uint32_t filesProcessed = 0;
  bool previousDone = false;
  bool previousCreated = false;  // and this run made it (a folder found existing was not)
  bool signatureSeen = false;
  bool passwordCancelled = false;
  char outName[kNameSize] = {};
  wchar16 outWideName[kNameSize] = {};

 private:
  // What is done with a file's data, decided before any of it is read.
  enum class EntryMode {
    kSkip,           // not wanted: the data is passed over
    kDecodeThrough,  // not wanted, but a solid stream is decoded through it to reach the next file
    kTest,           // decoded and checked; nothing is written
    kExtract,        // decoded into the output, checked, given its time and attributes
  };
  static EntryMode decideMode(bool wanted, bool testing, bool solid);

  void processArchive(ExtractOptions& options, const char* name, const wchar16* wide);
  void measureForProgress(ArchiveReader& archive, const char* name);
  bool switchAtEnd(ArchiveReader& archive, bool fromEndBlock);
  bool processFile(ExtractOptions& options, ArchiveReader& archive);
  bool processFolder(ExtractOptions& options, const FileHeader& h, bool extractIt, bool testing);
  bool nameEntry(ExtractOptions& options, FileHeader& h, char* entryName, wchar16* wideEntry,
                 bool* matched);
  bool passwordReady(const FileHeader& h, const char* entryName);
  void setOutputNames(const ExtractOptions& options, const char* entryName, const wchar16* wideEntry);
  bool outputAllowed(const ExtractOptions& options, const FileHeader& h, const char* entryName);
  void makeCreatableFirst(const ExtractOptions& options);
  bool methodKnown(const FileHeader& h, const char* entryName);
  bool openOutput(ExtractOptions& options, const FileHeader& h, class DiskFile& out);
  void actOnEntry(EntryMode mode, ArchiveReader& archive, const FileHeader& h, const char* entryName,
                  class DiskFile& out);
  void decodeEntry(ArchiveReader& archive, const FileHeader& h, EntryMode mode, class DiskFile& out);
  void verifyEntry(const FileHeader& h, const char* entryName, class DiskFile& out);
  bool finishEntry(ArchiveReader& archive, bool matched, EntryMode mode);
};

// Index (from 1) of the first mask that selects the entry (name parts compared, a folder
// mask selects its contents), or 0; *exact tells whether that mask equals the name.
int MatchEntry(ExtractOptions& options, const FileHeader& header, bool* exact);
