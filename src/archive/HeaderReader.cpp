// ReadBlock: the only place where header bytes are parsed. Reads the block at the current
// file position, decrypts it when headers are encrypted, decodes its fields, checks its
// CRC and computes where the next block starts. A header that fails its checks is
// reported with message and exit code; the walk stops where going on could not be safe.
#include <string.h>

#include "archive/ArchiveReader.h"
#include "archive/HeaderBuffer.h"
#include "base/ExitStatus.h"
#include "fsys/Encoding.h"
#include "fsys/FileTimes.h"
#include "ui/Prompts.h"
#include "ui/Reports.h"
#include "ui/Text.h"

namespace {

constexpr int kNameArea = 4096;

// Decodes the compressed Unicode form of a name: E holds m bytes after the narrow name's
// zero byte; the narrow name serves as the base text for runs copied from it.
void decodeUnicodePart(const uint8_t* base, const uint8_t* e, int m, wchar16* w, int n) {
  int i = 1, j = 0;
  if (m <= 0 || n <= 0) {
    if (n > 0) w[0] = 0;
    return;
  }
  uint8_t high = e[0];
  uint8_t flags = 0;
  int flagBits = 0;
  auto at = [&](int k) -> uint8_t { return k < m ? e[k] : 0; };
  while (i < m && j < n) {
    if (flagBits == 0) {
      flags = e[i++];
      flagBits = 8;
    }
    switch (flags >> 6) {
      case 0:
        w[j++] = at(i++);
        break;
      case 1:
        w[j++] = static_cast<wchar16>(at(i++) + high * 256);
        break;
      case 2:
        w[j++] = static_cast<wchar16>(at(i) + at(i + 1) * 256);
        i += 2;
        break;
      default: {
        int len = at(i++);
        if (len & 0x80) {
          uint8_t corr = at(i++);
          for (len = (len & 0x7F) + 2; len > 0 && j < n; len--, j++)
            w[j] = static_cast<wchar16>(((base[j] + corr) & 0xFF) + high * 256);
        } else {
          for (len += 2; len > 0 && j < n; len--, j++) w[j] = base[j];
        }
        break;
      }
    }
    flags = static_cast<uint8_t>(flags << 2);
    flagBits -= 2;
  }
  if (j >= n) j = n - 1;
  w[j] = 0;
}

void slashesToBackslashes(char* name) {
  for (char* p = name; *p; p = const_cast<char*>(nextChar(p)))
    if (*p == '/') *p = '\\';
}

void slashesToBackslashes(wchar16* name) {
  for (; *name; name++)
    if (*name == '/') *name = '\\';
}

// Applies the extended times: a field word of four groups (modified, created, accessed,
// archived), each present time with its own DOS value (except modified), an extra second
// and up to three fraction bytes, the high-order bytes of a 24-bit count.
void readExtendedTimes(HeaderBuffer& buffer, FileHeader& h) {
  uint16_t field = buffer.Get16();
  TimeValue* times[4] = {&h.modified, &h.created, &h.accessed, &h.archived};
  for (int i = 0; i < 4; i++) {
    unsigned group = (field >> ((3 - i) * 4)) & 0xF;
    if ((group & 8) == 0) continue;
    if (i != 0) *times[i] = timeFromDos(buffer.Get32());
    if (group & 4) times[i]->second++;
    int count = group & 3;
    int32_t fraction = 0;
    for (int k = 0; k < count; k++)
      fraction |= static_cast<int32_t>(buffer.GetByte()) << ((k + 3 - count) * 8);
    times[i]->fraction = fraction;
  }
}

void reportCorruptUnnamed(ArchiveReader& reader) {
  ReportError(LoadText(kTextHeaderCorrupt), "???");
  reader.brokenHeader = true;
  SetCode(ExitBadData);
}

// The fixed fields after the prefix, and the 64-bit sizes made from them. Without
// 64-bit fields an unpacked size of 0xFFFFFFFF means "unknown": the largest size.
void readFixedFields(HeaderBuffer& buffer, FileHeader& h) {
  h.packedLow = buffer.Get32();
  h.unpackedLow = buffer.Get32();
  h.hostSystem = buffer.GetByte();
  h.dataCrc = buffer.Get32();
  h.dosTime = buffer.Get32();
  h.needVersion = buffer.GetByte();
  h.packMethod = buffer.GetByte();
  h.nameLength = buffer.Get16();
  h.attributes = buffer.Get32();
  if (h.blockFlags & kFileLargeSizes) {
    h.packedHigh = buffer.Get32();
    h.unpackedHigh = buffer.Get32();
  } else {
    h.packedHigh = h.unpackedHigh = 0;
    if (h.unpackedLow == 0xFFFFFFFFu) {
      h.unpackedLow = 0;
      h.unpackedHigh = 0x7FFFFFFF;
    }
  }
  h.packedSize = static_cast<int64_t>((static_cast<uint64_t>(h.packedHigh) << 32) | h.packedLow);
  h.unpackedSize =
      static_cast<int64_t>((static_cast<uint64_t>(h.unpackedHigh) << 32) | h.unpackedLow);
}

// Service blocks: the bytes between the name and the salt; a recovery record notes its
// sector count.
void readServiceExtra(HeaderBuffer& buffer, FileHeader& h) {
  int n = h.hdrSize - h.nameLength - 32 - ((h.blockFlags & kFileSalt) ? 8 : 0);
  if (n <= 0) return;
  h.extraData.resize(static_cast<size_t>(n));
  buffer.GetBytes(h.extraData.data(), n);
  if (strcmp(h.name, "RR") == 0 && n >= 12) {
    const uint8_t* x = h.extraData.data() + 8;
    h.recoverySectors = x[0] | (x[1] << 8) | (x[2] << 16) | (static_cast<uint32_t>(x[3]) << 24);
  }
}

// The Unicode name of a file block: the whole name field in UTF-8, or an OEM name, a zero
// and the compressed form after it (taken bytes of the field were read).
void readUnicodeName(FileHeader& h, const uint8_t* nameArea, int taken) {
  int length = static_cast<int>(strlen(reinterpret_cast<const char*>(nameArea)));
  if (length == h.nameLength) {
    utf8ToWide(reinterpret_cast<const char*>(nameArea), h.unicodeName, kNameSize);
    if (!plat::wideToAnsi(h.unicodeName, h.name, kNameSize)) h.name[0] = 0;
    plat::ansiToOem(h.name, h.name, kNameSize);
  } else {
    int rest = h.nameLength - length - 1;
    if (length + 1 + rest > taken) rest = taken - length - 1;
    decodeUnicodePart(nameArea, nameArea + length + 1, rest, h.unicodeName, kNameSize);
  }
  if (h.unicodeName[0] == 0) h.blockFlags &= ~kFileUnicodeName;
}

void readFileFields(HeaderBuffer& buffer, FileHeader& h, bool isService) {
  readFixedFields(buffer, h);

  uint8_t nameArea[kNameArea];
  int taken = h.nameLength < kNameArea - 1 ? h.nameLength : kNameArea - 1;
  buffer.GetBytes(nameArea, taken);
  nameArea[taken] = 0;
  size_t nameLen = strnlen(reinterpret_cast<char*>(nameArea), kNameSize - 1);
  memcpy(h.name, nameArea, nameLen);
  h.name[nameLen] = 0;
  h.unicodeName[0] = 0;
  h.extraData.clear();

  if (isService) {
    readServiceExtra(buffer, h);
  } else {
    if (h.blockFlags & kFileUnicodeName) readUnicodeName(h, nameArea, taken);
    if (h.needVersion < kVersionFolderFlag && (h.attributes & kAttributeFolder)) h.blockFlags |= kFileFolder;
    h.normaliseAttributes(kHostFirstUnknown);
    slashesToBackslashes(h.name);
    slashesToBackslashes(h.unicodeName);
  }

  if (h.blockFlags & kFileSalt) buffer.GetBytes(h.salt, 8);
  h.modified = timeFromDos(h.dosTime);
  h.created = h.accessed = h.archived = TimeValue();
  if (h.blockFlags & kFileExtTimes) readExtendedTimes(buffer, h);
}

}  // namespace

// An encrypted header whose CRC does not match is accepted only as the end block of an
// archive whose last seven bytes before the current position are zero.
bool ArchiveReader::acceptEncryptedMismatch() {
  if (currentType != kBlockEnd || (endHeader.blockFlags & kEndReservedTail) == 0) return false;
  int64_t here = position();
  if (here < 7) return false;
  uint8_t tail[7];
  bool zero = false;
  {
    SavedPosition saved(*this);
    seekTo(here - 7, plat::kSeekBegin);
    if (readSome(tail, 7) == 7) {
      zero = true;
      for (uint8_t b : tail) zero = zero && b == 0;
    }
  }
  return zero;
}

// Headers of an encrypted archive start with their own salt; the password is asked for
// once. False at the end of the file.
bool ArchiveReader::startEncryptedHeader() {
  if (readSome(headerSalt, 8) != 8) return false;
  if (options.password[0] == 0 &&
      !AskPassword(kPasswordForHeaders, narrowName(), options.password, kPasswordSize)) {
    closeFile();
    Fatal(ExitUserBreak);
  }
  headerCipher.setPasswordKey(options.password, headerSalt, mainHeader.cryptVersion >= kVersionLzNewKeys, false);
  return true;
}

// A file or service block: its fields, the data after it, and its own header CRC.
void ArchiveReader::readEntryBlock(HeaderBuffer& buffer, const BlockHeader& prefix) {
  bool isService = prefix.blockType == kBlockService;
  FileHeader& h = isService ? serviceHeader : fileHeader;
  static_cast<BlockHeader&>(h) = prefix;
  readFileFields(buffer, h, isService);
  nextBlockPos = static_cast<int64_t>(static_cast<uint64_t>(nextBlockPos) +
                                      static_cast<uint64_t>(h.packedSize));
  uint16_t crc = static_cast<uint16_t>(~buffer.HeaderCrc((h.blockFlags & kFileOldComment) != 0));
  if (crc == h.hdrCrc) return;
  if (isService) {
    size_t len = strlen(h.name);
    if (len + 5 < sizeof h.name) memcpy(h.name + len, "- ???", 6);
  }
  brokenHeader = true;
  SetCode(ExitWarning);
  char shown[kNameSize];
  plat::oemToAnsi(h.name, shown, sizeof shown);
  ReportError(LoadText(kTextHeaderCorrupt), shown);
}

void ArchiveReader::readBlockFields(HeaderBuffer& buffer, const BlockHeader& prefix) {
  switch (prefix.blockType) {
    case kBlockMain:
      static_cast<BlockHeader&>(mainHeader) = prefix;
      mainHeader.avPosHigh = buffer.Get16();
      mainHeader.avPos = buffer.Get32();
      mainHeader.cryptVersion = (prefix.blockFlags & kMainCryptVersion) ? buffer.GetByte() : 0;
      break;
    case kBlockFile:
    case kBlockService:
      readEntryBlock(buffer, prefix);
      break;
    case kBlockEnd:
      static_cast<BlockHeader&>(endHeader) = prefix;
      if (prefix.blockFlags & kEndArchiveCrc) endHeader.archiveCrc = buffer.Get32();
      if (prefix.blockFlags & kEndVolumeNumber) endHeader.volumeNumber = buffer.Get16();
      break;
    default:
      if (prefix.blockFlags & kBlockHasData)
        nextBlockPos = static_cast<int64_t>(static_cast<uint64_t>(nextBlockPos) + buffer.Get32());
      break;
  }
}

// An encrypted header is padded to whole cipher blocks after its salt; one whose CRC
// does not match ends the archive (the password is most likely wrong).
bool ArchiveReader::finishEncryptedHeader(HeaderBuffer& buffer, const BlockHeader& prefix) {
  nextBlockPos += static_cast<int64_t>(buffer.data.size()) - buffer.filled + 8;
  if (prefix.hdrCrc == lastHeaderCrc || acceptEncryptedMismatch()) return true;
  ReportError(LoadText(kTextCrcFailedEncrypted), narrowName());
  closeFile();
  brokenHeader = true;
  SetCode(ExitBadData);
  return false;
}

int32_t ArchiveReader::ReadBlock() {
  currentBlockPos = position();
  bool decrypt = encryptedHeaders && currentBlockPos >= static_cast<int64_t>(archiveStart) + 20;
  if (decrypt && !startEncryptedHeader()) return 0;
  HeaderBuffer buffer(*this, decrypt ? &headerCipher : nullptr);

  buffer.Fill(7);
  if (buffer.filled == 0) {
    int64_t fileLength = length();
    if (currentBlockPos > fileLength || nextBlockPos > fileLength) {
      ReportError("%s", LoadText(kTextUnexpectedEnd));
      SetCode(ExitWarning);
    }
    return 0;
  }
  BlockHeader prefix;
  prefix.hdrCrc = buffer.Get16();
  prefix.blockType = buffer.GetByte();
  prefix.blockFlags = buffer.Get16();
  prefix.hdrSize = buffer.Get16();
  if (prefix.hdrSize < 7) {
    reportCorruptUnnamed(*this);
    return 0;
  }

  if (prefix.blockType == kBlockOldComment ||
      (prefix.blockType == kBlockMain && (prefix.blockFlags & kMainOldComment)))
    buffer.Fill(6);
  else
    buffer.Fill(prefix.hdrSize - 7);
  nextBlockPos = currentBlockPos + prefix.hdrSize;
  readBlockFields(buffer, prefix);

  lastHeaderCrc = static_cast<uint16_t>(~buffer.HeaderCrc(false));
  currentType = prefix.blockType;
  if (currentType == kBlockFile || currentType == kBlockService) lastEntryType = currentType;

  if (decrypt && !finishEncryptedHeader(buffer, prefix)) return 0;
  if (nextBlockPos <= currentBlockPos) {
    reportCorruptUnnamed(*this);
    return 0;
  }
  return buffer.filled;
}
