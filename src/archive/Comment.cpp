// Service-block data and the archive comment.
#include "archive/Comment.h"

#include <stdlib.h>
#include <string.h>

#include <new>

#include "archive/ArchiveReader.h"
#include "archive/PackedStream.h"
#include "base/ExitStatus.h"
#include "platform/Platform.h"
#include "unpack/LzDecoder.h"

namespace {

// The 16-bit comment as narrow text: n units, low byte first, up to the first zero unit,
// converted to the code page (at most 4n bytes) and cut at its first zero byte.
void narrowUnicodeComment(ByteArray& text) {
  const size_t units = text.size() / 2;
  wchar16* wide = static_cast<wchar16*>(mustAlloc((units + 1) * sizeof(wchar16)));
  size_t n = 0;
  for (; n < units; n++) {
    const wchar16 unit = static_cast<wchar16>(text.data()[2 * n] | text.data()[2 * n + 1] << 8);
    if (unit == 0) break;
    wide[n] = unit;
  }
  wide[n] = 0;
  text.resize(4 * units + 1);
  if (!plat::wideToAnsi(wide, reinterpret_cast<char*>(text.data()), text.size()))
    text.data()[0] = 0;
  text.resize(strlen(reinterpret_cast<const char*>(text.data())));
  free(wide);
}

void freeDecoder(LzDecoder* decoder) {
  decoder->~LzDecoder();
  free(decoder);
}

}  // namespace

bool ReadSubBlockData(ArchiveReader& reader, ByteArray& output, DiskFile* file) {
  const ServiceHeader& h = reader.serviceHeader;
  if (reader.lastHeaderCrc != h.hdrCrc) {
    SetCode(ExitBadData);
    return false;
  }
  if (h.packMethod < kMethodStored || h.packMethod > kBestMethod || h.needVersion > kNewestVersion)
    return false;
  const bool continues = (h.blockFlags & kFileContinuesInNext) != 0;
  if (h.packedLow == 0 && !continues) return true;

  PackedStream& stream = reader.stream;
  stream.resetStream();
  LzDecoder* decoder = new (mustAlloc(sizeof(LzDecoder))) LzDecoder(stream);
  decoder->init();
  if (file == nullptr) {
    output.resize(h.unpackedLow);
    stream.toMemory(output.data(), h.unpackedLow);
  }
  if (h.blockFlags & kFileEncrypted) {
    const char* password = reader.options.password;
    if (password[0] == 0) {
      freeDecoder(decoder);
      return false;
    }
    stream.setupDecryption(h.needVersion, password, (h.blockFlags & kFileSalt) ? h.salt : nullptr);
  }
  stream.packedLeft = h.packedLow;
  stream.showProgress = false;
  stream.attach(&reader, file);
  stream.continuesInNextVolume = continues;
  stream.headerOverride = &h;
  decoder->setExpectedSize(h.unpackedLow);

  if (h.packMethod == kMethodStored)
    copyStored(stream, h.unpackedLow);
  else
    decoder->decompress(h.needVersion, false);

  const bool good = ~stream.unpackedCrc == h.dataCrc &&
                    (h.packMethod == kMethodStored || !decoder->outputDamaged());
  freeDecoder(decoder);
  if (!good) {
    SetCode(ExitBadData);
    output.release();
    return false;
  }
  return true;
}

bool ReadComment(ArchiveReader& reader, ByteArray& output) {
  if (!reader.hasComment) return false;
  SavedPosition saved(reader);
  if (reader.mainHeader.blockFlags & kMainOldComment) {
    // Comments kept inside the main block belong to an older format: never read.
    reader.seekTo(reader.archiveStart + 20, plat::kSeekBegin);
    reader.ReadBlock();
    return false;
  }
  reader.seekTo(reader.archiveStart + kSignatureSize + reader.mainHeader.hdrSize,
                plat::kSeekBegin);
  if (reader.FindService("CMT") == 0) return false;
  // The comment is an installer script, text for a dialog: a longer one is not read, so a
  // small archive cannot make the module reserve gigabytes for its comment.
  if (reader.serviceHeader.unpackedLow > kMaxCommentSize) return false;
  if (!ReadSubBlockData(reader, output, nullptr)) return false;
  if (reader.serviceHeader.attributes & kAttributeUnicodeComment) narrowUnicodeComment(output);
  return output.size() > 0;
}
