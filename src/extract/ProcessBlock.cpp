// processBlock: what one header means for the run. A file block is carried from its
// stored name to a finished file: the name is made safe (nothing is ever created outside
// the destination), matched, announced; folders and the output are created; the data is
// copied or decoded, its CRC checked, and time and attributes restored. End blocks and the
// end of a volume lead to the next volume; service blocks apply to the entry before them.
#include <string.h>

#include "archive/ArchiveReader.h"
#include "base/ExitStatus.h"
#include "base/TextCopy.h"
#include "extract/Extractor.h"
#include "extract/Overwrite.h"
#include "extract/ServiceData.h"
#include "fsys/DiskFile.h"
#include "fsys/Encoding.h"
#include "fsys/FileTimes.h"
#include "fsys/Folders.h"
#include "fsys/Path.h"
#include "platform/Platform.h"
#include "ui/Prompts.h"
#include "ui/Reports.h"
#include "ui/Text.h"

namespace {

// Joins prefix and entry name into a kNameSize buffer; false when it would not fit.
bool joinName(char* dest, const char* prefix, const char* entry) {
  size_t a = strlen(prefix), b = strlen(entry);
  if (a + b >= kNameSize) return false;
  memcpy(dest, prefix, a);
  memcpy(dest + a, entry, b + 1);
  return true;
}

bool joinWide(wchar16* dest, const wchar16* prefix, const wchar16* entry) {
  size_t a = wideLength(prefix), b = wideLength(entry);
  if (a + b >= kNameSize) return false;
  wideCopy(dest, prefix, kNameSize);
  wideAppend(dest, entry, kNameSize);
  return true;
}

const wchar16* wideOrNull(const wchar16* name) { return name[0] ? name : nullptr; }

}  // namespace

// Steps taken at the end of a volume's data or at an end block that announces another
// volume: on failure the run stops with a warning.
bool Extractor::switchAtEnd(ArchiveReader& archive, bool fromEndBlock) {
  if (!archive.SwitchVolume(nullptr)) {
    SetCode(ExitWarning);
    nextVolumeMissing = true;
    return false;
  }
  signatureSeen = false;
  archiveLength = archive.length();
  if (fromEndBlock) archive.seekTo(archive.currentBlockPos, plat::kSeekBegin);
  return true;
}

bool Extractor::processBlock(ExtractOptions& options, ArchiveReader& archive, int32_t headerSize) {
  if (headerSize <= 0) {
    if (!continuesInNextVolume || !archive.isOpen()) return false;
    if (!switchAtEnd(archive, false)) return false;
    // The block now current in the new volume is handled below.
  }
  switch (archive.currentType) {
    case kBlockFile:
      return processFile(options, archive);
    case kBlockOldAuthenticity:
    case kBlockSignature:
      signatureSeen = true;
      archive.SkipBlock();
      return true;
    case kBlockService:
      if (strcmp(archive.serviceHeader.name, "AV") == 0) signatureSeen = true;
      if (previousDone)
        restoreServiceData(options, archive, outName, wideOrNull(outWideName), previousCreated);
      if (archive.isOpen()) archive.SkipBlock();
      return archive.isOpen();
    case kBlockEnd:
      if ((archive.endHeader.blockFlags & kEndNextVolume) == 0) return false;
      return switchAtEnd(archive, true);
    default:
      archive.SkipBlock();
      return true;
  }
}

// A folder is created (or an existing one given the stored attributes); the test
// command only counts it.
bool Extractor::processFolder(ExtractOptions& options, const FileHeader& h, bool extractIt, bool testing) {
  if (!extractIt) return true;
  filesExtracted++;
  if (testing) return true;
  const wchar16* wide = wideOrNull(outWideName);
  bool created = createFolder(outName, wide, h.attributes) == plat::kFolderCreated;
  bool existed = false;
  if (!created) {
    uint32_t attributes = getAttributes(outName, wide);
    existed = attributes != plat::kNoAttributes;
    // A link is replaced like a file: its target is never given the folder's attributes.
    if (existed && (!isFolderAttr(attributes) || (attributes & plat::kAttrReparsePoint))) {
      bool skipped = false;
      prepareOutput(nullptr, outName, h.dosTime, h.unpackedSize, &skipped, outWideName);
      existed = false;
    }
    makeParents(outName, wideOrNull(outWideName), true);
    created = createFolder(outName, wideOrNull(outWideName), h.attributes) == plat::kFolderCreated;
  }
  if (created) {
    previousDone = previousCreated = true;
  } else if (existed) {
    setAttributes(outName, wideOrNull(outWideName), h.attributes);
    previousDone = true;
  } else {
    ReportError(LoadText(kTextCannotCreateFolder), outName);
    SetCode(ExitCreateFailed);
  }
  if (previousDone) setFolderTimes(outName, &h.modified, nullptr, nullptr);
  return true;
}

// The entry's name in the ANSI code page, matched, then made safe. A
// Unicode name that converts into a creatable ANSI name replaces the OEM-derived one.
bool Extractor::nameEntry(ExtractOptions& options, FileHeader& h, char* entryName,
                          wchar16* wideEntry, bool* matched) {
  oemToAnsi(h.name, h.name, sizeof h.name);
  copyText(entryName, kNameSize, h.name);
  wideEntry[0] = 0;
  *matched = MatchEntry(options, h, nullptr) != 0;
  if (h.blockFlags & kFileUnicodeName) {
    stripUnsafePrefix(h.unicodeName, wideEntry);
    char ansi[kNameSize];
    if (wideToAnsi(wideEntry, ansi, sizeof ansi) && isCreatableName(ansi)) copyText(entryName, kNameSize, ansi);
  }
  stripUnsafePrefix(entryName, entryName);
  return true;
}

// False (reported) when the entry must not be written: it names the output folder itself,
// whose attributes and times are the user's (a folder entry is then simply done), or a
// folder on its way is a link that would carry it outside.
bool Extractor::outputAllowed(const ExtractOptions& options, const FileHeader& h, const char* entryName) {
  const TextId refused = h.isFolder() ? kTextCannotCreateFolder : kTextCannotCreate;
  // The wide name, where there is one, is the name the system is given (its UTF-8 form may
  // be longer than a narrow name holds: the narrow name is then empty).
  char wideEntry[4 * kNameSize];
  const bool byWide = outWideName[0] != 0 &&
                      wideToAnsi(outWideName + wideLength(options.wideDestination), wideEntry, sizeof wideEntry);
  if (byWide ? namesItsOwnFolder(wideEntry) : namesItsOwnFolder(entryName)) {
    if (!h.isFolder()) {
      ReportError(LoadText(refused), outName);
      SetCode(ExitCreateFailed);
    }
    return false;
  }
  if (!linkAmongParents(outName, wideOrNull(outWideName), strlen(options.destination),
                        wideLength(options.wideDestination)))
    return true;
  ReportError(LoadText(refused), outName);
  SetCode(ExitCreateFailed);
  return false;
}

// Windows refuses a name with control characters, and the name is then made creatable
// (openOutput). A POSIX system would create it, so there it is made creatable first.
void Extractor::makeCreatableFirst(const ExtractOptions& options) {
#ifndef _WIN32
  if (outWideName[0] != 0) {
    char narrow[kNameSize];
    if (!wideToAnsi(outWideName, narrow, sizeof narrow) || !hasControlChars(narrow)) return;
    copyText(outName, kNameSize, narrow);
    outWideName[0] = 0;
  } else if (!hasControlChars(outName)) {
    return;
  }
  const size_t destination = strlen(options.destination);
  if (destination < strlen(outName)) replaceBadChars(outName + destination, true);
#else
  (void)options;
#endif
}

// Prepares the output; a refused name gets one more try with its bad characters
// replaced. False when nothing can be written.
bool Extractor::openOutput(ExtractOptions& options, const FileHeader& h, DiskFile& out) {
  bool skipped = false;
  if (prepareOutput(&out, outName, h.dosTime, h.unpackedSize, &skipped, outWideName))
    return true;
  if (skipped) return false;
  SetCode(ExitCreateFailed);
  ReportCreateError(outName);
  if (isCreatableName(outName)) return false;
  ReportError("%s", LoadText(kTextNameNotCreatable));
  replaceBadChars(outName, true);
  makeParents(outName, nullptr, true);
  outWideName[0] = 0;
  if (prepareOutput(&out, outName, h.dosTime, h.unpackedSize, &skipped, nullptr))
    return true;
  ReportCreateError(outName);
  return false;
}

// The stream is prepared and the data copied or decoded; in kTest and kDecodeThrough
// nothing is written, and a stream decoded through has no CRC of its own to check.
void Extractor::decodeEntry(ArchiveReader& archive, const FileHeader& h, EntryMode mode, DiskFile& out) {
  const bool writeNothing = mode != EntryMode::kExtract;
  filesProcessed++;
  packedRead = unpackedWritten = 0;
  unpackedCrc = packedCrc = 0xFFFFFFFFu;
  bool encrypted = (h.blockFlags & kFileEncrypted) != 0;
  setupDecryption(encrypted ? h.needVersion : 0, password,
                  (h.blockFlags & kFileSalt) ? h.salt : nullptr);
  packedLeft = h.packedSize;
  attach(&archive, &out);
  testOnly = writeNothing;
  skipUnpackedCrc = mode == EntryMode::kDecodeThrough;

  bool highlyCompressible = static_cast<uint64_t>(h.packedSize) * 2048 <= static_cast<uint64_t>(h.unpackedSize);
  if (!writeNothing && !archive.brokenHeader && !highlyCompressible &&
      (h.unpackedSize < 100000000 || archive.length() > h.packedSize))
    out.presize(h.unpackedSize);

  if ((h.blockFlags & kFileContinuedFromPrevious) == 0) {
    const uint64_t started = plat::steadyMicros();
    if (h.packMethod == kMethodStored) {
      copyStored(*this, h.unpackedSize);
    } else {
      decoder.setExpectedSize(h.unpackedSize);
      decoder.decompress(h.needVersion, (h.blockFlags & kFileSolid) != 0);
    }
    decodeMicros += plat::steadyMicros() - started;
  }
  if (archive.isOpen()) archive.SkipBlock();
}

// A CRC mismatch abandons the open output (its DiskFile deletes it); otherwise
// the time and attributes are restored.
void Extractor::verifyEntry(const FileHeader& h, const char* entryName, DiskFile& out) {
  // A stream that went past the declared size, or whose filters spent the file's
  // allowance, is damaged whatever the CRC of the capped output says.
  const bool overlong = h.packMethod != kMethodStored && decoder.outputDamaged();
  if (unpackedCrc != ~h.dataCrc || overlong) {
    bool encrypted = (h.blockFlags & kFileEncrypted) != 0;
    ReportError(LoadText(encrypted ? kTextCrcFailedEncrypted : kTextCrcFailed), entryName);
    SetCode(ExitBadData);
    return;
  }
  if (testOnly) return;  // nothing was written: no file to finish
  out.applyTimes(&h.modified, nullptr, nullptr);
  out.closeFile();
  out.applyAttributes(h.attributes);
  previousDone = previousCreated = true;
}

// A file that is not wanted is passed over, except in a solid archive: there the next
// file's data may refer back into it, so it is decoded without being written.
Extractor::EntryMode Extractor::decideMode(bool wanted, bool testing, bool solid) {
  if (!wanted) return solid ? EntryMode::kDecodeThrough : EntryMode::kSkip;
  return testing ? EntryMode::kTest : EntryMode::kExtract;
}

// An encrypted file needs the password; asked once, kept for the files after it.
// False when the user declines.
bool Extractor::passwordReady(const FileHeader& h, const char* entryName) {
  if ((h.blockFlags & kFileEncrypted) == 0 || password[0] != 0) return true;
  if (AskPassword(kPasswordForFile, entryName, password, sizeof password)) return true;
  WriteError(nullptr);
  WriteError(LoadText(kTextWrongPassword), entryName);
  passwordCancelled = true;
  return false;
}

void Extractor::setOutputNames(const ExtractOptions& options, const char* entryName, const wchar16* wideEntry) {
  if (!joinName(outName, options.destination, entryName)) outName[0] = 0;
  outWideName[0] = 0;
  // Without a wide form of a destination the wide name would lead outside it: the narrow
  // name, which carries the destination, is used alone then.
  if (wideEntry[0] && (options.destination[0] == 0 || options.wideDestination[0] != 0) &&
      !joinWide(outWideName, options.wideDestination, wideEntry))
    outWideName[0] = 0;
}

// Data packed by a method this module does not know is reported and not extracted.
bool Extractor::methodKnown(const FileHeader& h, const char* entryName) {
  if (h.needVersion == kVersionLz || h.needVersion == kVersionLzNewKeys || h.packMethod == kMethodStored) return true;
  ReportError(LoadText(kTextUnknownMethod), entryName);
  SetCode(ExitWarning);
  return false;
}

void Extractor::actOnEntry(EntryMode mode, ArchiveReader& archive, const FileHeader& h, const char* entryName,
                           DiskFile& out) {
  switch (mode) {
    case EntryMode::kSkip:
      return;
    case EntryMode::kDecodeThrough:
      decodeEntry(archive, h, mode, out);
      return;
    case EntryMode::kTest:
      decodeEntry(archive, h, mode, out);
      filesExtracted++;
      verifyEntry(h, entryName, out);
      return;
    case EntryMode::kExtract:
      if (out.isStreamDevice()) {
        ReportError("%s", LoadText(kTextOutputIsDevice));
        ReportWriteError(outName);
      }
      filesExtracted++;
      decodeEntry(archive, h, mode, out);
      verifyEntry(h, entryName, out);
      return;
  }
}

// The entry is done: counted when it matched, and its data passed over when nothing
// read it. False stops the run (the archive closed, or its next volume is missing).
bool Extractor::finishEntry(ArchiveReader& archive, bool matched, EntryMode mode) {
  if (matched) matchedCount++;
  if (nextVolumeMissing || !archive.isOpen()) return false;
  if (mode == EntryMode::kSkip) archive.SkipBlock();
  return true;
}

bool Extractor::processFile(ExtractOptions& options, ArchiveReader& archive) {
  FileHeader& h = archive.fileHeader;
  previousDone = previousCreated = false;
  if (signatureSeen) return false;
  char entryName[kNameSize];
  wchar16 wideEntry[kNameSize];
  bool matched = false;
  nameEntry(options, h, entryName, wideEntry, &matched);
  if (h.hostSystem < kHostUnix && (h.attributes & kAttributeVolumeLabel)) return true;
  if (h.blockFlags & kFileVersionedName) matched = false;
  h.normaliseAttributes(kHostUnix);
  continuesInNextVolume = (h.blockFlags & kFileContinuesInNext) != 0;
  nextVolumeMissing = false;
  archive.seekTo(archive.nextBlockPos - h.packedSize, plat::kSeekBegin);

  // The test command ('T') decodes and checks every file but creates nothing.
  const bool testing = options.command == 'T';
  if (decideMode(matched, testing, archive.isSolid) == EntryMode::kSkip)
    return finishEntry(archive, matched, EntryMode::kSkip);
  if (!AnnounceFile(entryName, !matched) || !passwordReady(h, entryName)) return false;
  // The service blocks that follow an encrypted entry are encrypted with the same
  // password; the sub-block reader finds it in the options.
  if (password[0] != 0 && options.password[0] == 0)
    copyText(options.password, sizeof options.password, password);
  setOutputNames(options, entryName, wideEntry);
  bool wanted = matched && (h.blockFlags & kFileContinuedFromPrevious) == 0;
  if (!methodKnown(h, entryName)) wanted = false;
  if (wanted && !testing) {
    makeCreatableFirst(options);
    if (!outputAllowed(options, h, entryName)) wanted = false;
  }
  if (h.isFolder()) return processFolder(options, h, wanted, testing);

  DiskFile out;
  if (wanted && !testing && !openOutput(options, h, out)) wanted = false;
  const EntryMode mode = decideMode(wanted, testing, archive.isSolid);
  actOnEntry(mode, archive, h, entryName, out);
  return finishEntry(archive, matched, mode);
}
