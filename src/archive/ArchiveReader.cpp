// Opening an archive: the signature search inside a file that may begin with an
// executable, the main block, the pre-scan of service blocks, and block look-ups.
#include "archive/ArchiveReader.h"

#include <stdlib.h>
#include <string.h>

#include "base/ExitStatus.h"
#include "ui/Reports.h"
#include "ui/Text.h"

namespace {

// The signature is searched in this window after the first seven bytes, so it is found at
// offset 0 or anywhere from 7 to 524,272.
constexpr uint32_t kSearchBufferSize = 0x80000;

// Kept one above each byte and read through volatile, so that no constant folding
// brings the signature back in one piece.
const volatile uint8_t kShiftedSignature[kSignatureSize] = {'W', 'p', 'l', '"', 0x1B, 0x08, 0x01};

}  // namespace

void archiveSignature(uint8_t out[kSignatureSize]) {
  for (int i = 0; i < kSignatureSize; i++) out[i] = static_cast<uint8_t>(kShiftedSignature[i] - 1);
}

namespace {

bool isSignature(const uint8_t* p, const uint8_t* signature) {
  return memcmp(p, signature, kSignatureSize) == 0;
}

}  // namespace

ArchiveReader::ArchiveReader(ExtractOptions* opts) : options(opts ? *opts : ownOptions_) {
  mainHeader.blockType = kBlockMain;
  mainHeader.hdrSize = 13;
}

ArchiveReader::~ArchiveReader() = default;

bool ArchiveReader::OpenArchive(const char* name, const wchar16* wide) {
  if (!openOrReport(name, wide)) return false;
  if (!CheckArchive(false)) {
    // A header that failed in the pre-scan has been reported and closed the file already.
    if (isOpen()) {
      ReportError("%s", LoadText(kTextNotArchive));
      closeFile();
    }
    return false;
  }
  return true;
}

bool ArchiveReader::findSignature() {
  uint8_t signature[kSignatureSize], head[kSignatureSize];
  archiveSignature(signature);
  if (readSome(head, kSignatureSize) != kSignatureSize) return false;
  archiveStart = 0;
  if (isSignature(head, signature)) return true;

  uint8_t* buffer = static_cast<uint8_t*>(mustAlloc(kSearchBufferSize));
  int64_t start = position();
  int32_t got = readSome(buffer, kSearchBufferSize - 16);
  bool found = false;
  for (int32_t i = 0; got >= kSignatureSize && i <= got - kSignatureSize; i++) {
    if (buffer[i] == signature[0] && isSignature(buffer + i, signature)) {
      archiveStart = static_cast<uint32_t>(start + i);
      seekTo(archiveStart, plat::kSeekBegin);
      readSome(head, kSignatureSize);
      found = true;
      break;
    }
  }
  free(buffer);
  return found;
}

void ArchiveReader::preScan() {
  int64_t savedCurrent = currentBlockPos, savedNext = nextBlockPos;
  {
    SavedPosition saved(*this);
    while (ReadBlock() != 0) {
      if (currentType != kBlockService) break;
      if (strcmp(serviceHeader.name, "CMT") == 0) hasComment = true;
      SkipBlock();
    }
  }
  currentBlockPos = savedCurrent;
  nextBlockPos = savedNext;
}

bool ArchiveReader::CheckArchive(bool tolerant) {
  encryptedHeaders = false;
  if (!findSignature()) return false;
  // A signature not followed by a readable main block is no archive: walking on from a
  // header that failed would start at an unrelated position.
  if (ReadBlock() == 0 || currentType != kBlockMain) return false;
  seekTo(nextBlockPos, plat::kSeekBegin);
  if (lastHeaderCrc != mainHeader.hdrCrc) {
    ReportError("%s", LoadText(kTextArchiveHeaderCorrupt));
    if (!tolerant) return false;
  }
  isVolume = (mainHeader.blockFlags & kMainVolume) != 0;
  isSolid = (mainHeader.blockFlags & kMainSolid) != 0;
  hasComment = (mainHeader.blockFlags & kMainOldComment) != 0;
  encryptedHeaders = (mainHeader.blockFlags & kMainEncryptedHeaders) != 0;
  if (mainHeader.cryptVersion > kNewestVersion) {
    SetCode(ExitWarning);
    return false;
  }
  preScan();
  // An encrypted header that failed its CRC (a damaged block or a wrong password) has
  // been reported with its code and has closed the file: there is nothing to read.
  return isOpen();
}

int32_t ArchiveReader::FindBlock(uint8_t type) {
  for (int count = 1;; count++) {
    int32_t size = ReadBlock();
    if (size == 0) return 0;
    if (currentType == type) return size;
    if (currentType == kBlockEnd) return 0;
    SkipBlock();
    if (count % 128 == 0) PollUserBreak();
  }
}

int32_t ArchiveReader::FindService(const char* name) {
  for (int count = 1;; count++) {
    int32_t size = ReadBlock();
    if (size == 0 || currentType == kBlockEnd) return 0;
    if (currentType == kBlockService && strcmp(serviceHeader.name, name) == 0) return size;
    SkipBlock();
    if (count % 128 == 0) PollUserBreak();
  }
}
