// Serialises blocks: the fields in their on-disk order, then hdrSize and hdrCrc, then
// the deliberate damage asked for in RawOverrides.
#include "BlockBuilder.h"

#include <algorithm>

#include "UnicodeNameEncoder.h"
#include "crypt/Crc32.h"

namespace vokpack {

namespace {

// Starts a header: the 7-byte prefix with hdrCrc and hdrSize still zero.
Bytes startHeader(uint8_t type, uint16_t flags) {
  Bytes out;
  put16(out, 0);
  put8(out, type);
  put16(out, flags);
  put16(out, 0);
  return out;
}

// Fills in hdrSize and hdrCrc, appends the data and applies the cut. The CRC covers
// bytes 2 up to crcEnd, but never beyond the hdrSize written, as the reader does.
Bytes finishBlock(Bytes header, size_t crcEnd, const Bytes& data, const RawOverrides& raw) {
  const uint16_t size = raw.hdrSize ? *raw.hdrSize : uint16_t(header.size());
  poke16(header, 5, size);
  crcEnd = std::min(crcEnd, std::max<size_t>(size, 2));
  poke16(header, 0, raw.hdrCrc ? *raw.hdrCrc : headerCrcOf(header, crcEnd));
  putBytes(header, data);
  if (raw.cutTo && *raw.cutTo < header.size()) header.resize(*raw.cutTo);
  return header;
}

uint16_t withImplied(uint16_t flags, uint16_t implied, const RawOverrides& raw) {
  return raw.exactFlags ? flags : uint16_t(flags | implied);
}

// Stores the high-order bytes of a 24-bit fraction: one byte keeps bits 16-23, two keep
// bits 8-23, three keep all of them, always the lowest kept byte first.
void putFraction(Bytes& out, const ExtTime& time) {
  const int count = std::clamp(time.fractionBytes, 0, 3);
  for (int k = 0; k < count; ++k) put8(out, uint8_t(time.fraction >> (8 * (3 - count + k))));
}

}  // namespace

Bytes signatureBytes() {
  Bytes bytes(kSignatureSize);
  archiveSignature(bytes.data());
  return bytes;
}

uint16_t headerCrcOf(const Bytes& header, size_t end) {
  if (end <= 2 || header.size() < end) return uint16_t(Crc32Of(nullptr, 0));
  return uint16_t(Crc32Of(header.data() + 2, end - 2));
}

Bytes buildMainBlock(const MainBlock& block) {
  const uint16_t implied = block.cryptVersion ? kMainCryptVersion : 0;
  const uint16_t flags = withImplied(block.flags, implied, block.raw);
  Bytes out = startHeader(kBlockMain, flags);
  put16(out, block.avPosHigh);
  put32(out, block.avPos);
  if (block.cryptVersion) put8(out, *block.cryptVersion);
  putBytes(out, block.trailing);
  // With an old-style comment inside, the reader takes and checks only 13 bytes.
  const size_t crcEnd = (flags & kMainOldComment) ? kMainBlockSize : out.size();
  return finishBlock(out, crcEnd, {}, block.raw);
}

Bytes encodeExtTimes(const ExtTimes& times) {
  const ExtTime* order[4] = {&times.modified, &times.created, &times.accessed, &times.archived};
  uint16_t word = 0;
  for (int i = 0; i < 4; ++i) {
    const ExtTime& t = *order[i];
    if (!t.present) continue;
    const unsigned group = 8u | (t.plusOneSecond ? 4u : 0u) | unsigned(std::clamp(t.fractionBytes, 0, 3));
    word |= uint16_t(group << (12 - 4 * i));
  }
  Bytes out;
  put16(out, word);
  for (int i = 0; i < 4; ++i) {
    const ExtTime& t = *order[i];
    if (!t.present) continue;
    if (i != 0) put32(out, t.dosTime);
    putFraction(out, t);
  }
  return out;
}

size_t fileHeaderSize(const FileBlock& block) {
  return 32 + (block.largeSizes ? 8 : 0) + block.name.size() + block.extraData.size() +
         (block.salt ? 8 : 0) + (block.extTimes ? block.extTimes->size() : 0) + block.trailing.size();
}

Bytes buildFileBlock(const FileBlock& block) {
  uint16_t implied = kBlockHasData;
  if (block.largeSizes) implied |= kFileLargeSizes;
  if (block.salt) implied |= kFileSalt;
  if (block.extTimes) implied |= kFileExtTimes;
  const uint16_t flags = withImplied(block.flags, implied, block.raw);
  Bytes out = startHeader(block.blockType, flags);
  put32(out, uint32_t(block.packedSize));
  put32(out, uint32_t(block.unpackedSize));
  put8(out, block.hostSystem);
  put32(out, block.dataCrc);
  put32(out, block.dosTime);
  put8(out, block.needVersion);
  put8(out, block.packMethod);
  put16(out, block.nameLength ? *block.nameLength : uint16_t(block.name.size()));
  put32(out, block.attributes);
  if (block.largeSizes) {
    put32(out, uint32_t(block.packedSize >> 32));
    put32(out, uint32_t(block.unpackedSize >> 32));
  }
  putBytes(out, block.name);
  putBytes(out, block.extraData);
  if (block.salt) out.insert(out.end(), block.salt->begin(), block.salt->end());
  if (block.extTimes) putBytes(out, *block.extTimes);
  // With an old-style file comment the CRC stops after the fields the reader takes.
  const size_t fieldsEnd = out.size();
  putBytes(out, block.trailing);
  const size_t crcEnd = (flags & kFileOldComment) ? fieldsEnd : out.size();
  return finishBlock(out, crcEnd, block.data, block.raw);
}

Bytes utf8NameField(const std::u16string& name) {
  Bytes out;
  for (size_t i = 0; i < name.size(); ++i) {
    uint32_t c = name[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < name.size() && name[i + 1] >= 0xDC00 && name[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (name[i + 1] - 0xDC00);
      ++i;
    }
    if (c < 0x80) {
      put8(out, uint8_t(c));
    } else if (c < 0x800) {
      put8(out, uint8_t(0xC0 | (c >> 6)));
      put8(out, uint8_t(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      put8(out, uint8_t(0xE0 | (c >> 12)));
      put8(out, uint8_t(0x80 | ((c >> 6) & 0x3F)));
      put8(out, uint8_t(0x80 | (c & 0x3F)));
    } else {
      put8(out, uint8_t(0xF0 | (c >> 18)));
      put8(out, uint8_t(0x80 | ((c >> 12) & 0x3F)));
      put8(out, uint8_t(0x80 | ((c >> 6) & 0x3F)));
      put8(out, uint8_t(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

Bytes compressedNameField(const Bytes& oemName, const std::u16string& name) {
  Bytes out = oemName;
  put8(out, 0);
  putBytes(out, encodeUnicodePart(oemName, name));
  return out;
}

Bytes buildGenericBlock(const GenericBlock& block) {
  Bytes out = startHeader(block.blockType, block.flags);
  if (block.flags & kBlockHasData) put32(out, block.dataSize ? *block.dataSize : uint32_t(block.data.size()));
  putBytes(out, block.trailing);
  return finishBlock(out, out.size(), block.data, block.raw);
}

Bytes buildEndBlock(const EndBlock& block) {
  uint16_t implied = 0;
  if (block.archiveCrc) implied |= kEndArchiveCrc;
  if (block.volumeNumber) implied |= kEndVolumeNumber;
  if (block.zeroTail) implied |= kEndReservedTail;
  Bytes out = startHeader(kBlockEnd, withImplied(block.flags, implied, block.raw));
  if (block.archiveCrc) put32(out, *block.archiveCrc);
  if (block.volumeNumber) put16(out, *block.volumeNumber);
  if (block.zeroTail) out.insert(out.end(), 7, 0);
  return finishBlock(out, out.size(), {}, block.raw);
}

}  // namespace vokpack
