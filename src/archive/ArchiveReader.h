// ArchiveReader: the open archive. A DiskFile on the archive file plus what is known
// about the archive and the block being read: it finds the archive inside a file that
// may begin with an executable, learns the archive's flags from the main block and a
// pre-scan of service blocks, walks from block to block, names and opens further volumes.
// Everything read from the file is untrusted: header fields are bounded before use and a
// damaged header stops the walk with a message and an exit code, never a crash.
#pragma once

#include "archive/BlockFormat.h"
#include "archive/ExtractOptions.h"
#include "archive/PackedStream.h"
#include "crypt/ArchiveCipher.h"
#include "fsys/DiskFile.h"

class ArchiveReader : public DiskFile {
 public:
  // Without options the reader uses default options of its own.
  explicit ArchiveReader(ExtractOptions* options = nullptr);
  ~ArchiveReader() override;

  bool OpenArchive(const char* name, const wchar16* wide);
  bool CheckArchive(bool tolerant);
  // Size of the header read, or 0 at the end of the archive or on an error.
  int32_t ReadBlock();
  // A block whose data is said to end further than the system can seek is past the end
  // of the file: the walk goes to the end, where the next read finds nothing.
  void SkipBlock() {
    if (!trySeek(nextBlockPos, plat::kSeekBegin)) seekTo(0, plat::kSeekEnd);
  }
  int32_t FindBlock(uint8_t type);
  int32_t FindService(const char* name);
  // Closes this volume and opens the next one, asking the user when needed.
  bool SwitchVolume(PackedStream* stream);

  ExtractOptions& options;
  MainHeader mainHeader;
  FileHeader fileHeader;
  ServiceHeader serviceHeader;
  EndHeader endHeader;
  uint32_t currentType = 0;
  uint32_t lastEntryType = 0;  // type of the last file or service block read
  int64_t currentBlockPos = 0;
  int64_t volumesBefore = 0;  // bytes of the volumes of the set already left behind
  int64_t nextBlockPos = 0;
  uint32_t archiveStart = 0;
  bool isVolume = false;
  bool isSolid = false;
  bool hasComment = false;
  bool encryptedHeaders = false;
  bool brokenHeader = false;
  uint16_t lastHeaderCrc = 0;
  ArchiveCipher headerCipher;
  uint8_t headerSalt[8] = {};
  PackedStream stream;

 private:
  bool findSignature();
  void preScan();
  bool startEncryptedHeader();
  void readBlockFields(class HeaderBuffer& buffer, const BlockHeader& prefix);
  void readEntryBlock(class HeaderBuffer& buffer, const BlockHeader& prefix);
  bool finishEncryptedHeader(class HeaderBuffer& buffer, const BlockHeader& prefix);
  bool acceptEncryptedMismatch();
  bool openNextVolume(char* name);

  ExtractOptions ownOptions_;
};

