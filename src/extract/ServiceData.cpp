// Security descriptors and named streams of extracted entries. Failures never stop the
// run: a descriptor that cannot be set is a warning, a stream that cannot be created a
// create error, a block whose data is damaged is reported by the sub-block reader.
#include "extract/ServiceData.h"

#include <string.h>

#include "archive/ArchiveReader.h"
#include "archive/Comment.h"
#include "archive/ServiceBlocks.h"
#include "base/ByteArray.h"
#include "base/ExitStatus.h"
#include "fsys/DiskFile.h"
#include "fsys/Encoding.h"
#include "fsys/FileTimes.h"
#include "fsys/Folders.h"
#include "platform/Platform.h"
#include "ui/Reports.h"
#include "ui/Text.h"

namespace {

// The privileges are asked for at the first descriptor of the process and kept.
bool privilegesTried = false;
bool securityPrivilegeHeldFlag = false;

void reportSecurityNotSet(const char* name) {
  ReportError(LoadText(kTextSecurityNotSet), name);
  SetCode(ExitWarning);
}

// The target of a stream in UTF-16: the wide name, or the narrow one converted.
bool streamTarget(const char* name, const wchar16* wideName, wchar16* target) {
  if (wideName != nullptr && wideName[0] != 0) {
    wideCopy(target, wideName, kNameSize);
    return true;
  }
  return ansiToWide(name, target, kNameSize);
}

// Writes the block's data as the stream at path; an unfinished stream is deleted.
void writeStream(ArchiveReader& archive, const wchar16* path) {
  char narrowPath[kNameSize];
  if (!wideToAnsi(path, narrowPath, sizeof narrowPath)) narrowPath[0] = 0;
  DiskFile stream;
  if (!stream.createOrReport(narrowPath, path)) return;
  ByteArray unused;
  if (ReadSubBlockData(archive, unused, &stream)) stream.closeFile();
}

}  // namespace

void enablePrivileges() {
  if (privilegesTried) return;
  privilegesTried = true;
  const plat::TokenHandle token = plat::openPrivilegeToken();
  if (token == plat::kNoToken) return;
  securityPrivilegeHeldFlag = plat::enablePrivilege(token, "SeSecurityPrivilege");
  plat::enablePrivilege(token, "SeRestorePrivilege");
  plat::closeToken(token);
}

bool securityPrivilegeHeld() { return securityPrivilegeHeldFlag; }

void applySecurityBlock(ArchiveReader& archive, const char* name, const wchar16* wideName) {
  if (!plat::hasSecurityAndStreams()) return;
  // Longer data cannot be a descriptor; it is not even read into memory.
  const bool tooLong = archive.serviceHeader.unpackedLow > kMaxDescriptorSize;
  ByteArray descriptor;
  if (!tooLong && !ReadSubBlockData(archive, descriptor, nullptr)) return;
  enablePrivileges();
  uint32_t information = plat::kOwnerSecurity | plat::kGroupSecurity | plat::kDaclSecurity;
  if (securityPrivilegeHeldFlag) information |= plat::kSaclSecurity;
  // The system reads a descriptor by the offsets inside it, not by the length of the
  // block: only one whose parts all lie inside the data is handed over.
  if (tooLong || !isSelfRelativeDescriptor(descriptor.data(), descriptor.size()) ||
      !plat::setFileSecurity(name, wideName, information, descriptor.data()))
    reportSecurityNotSet(name);
}

bool makeStreamPath(const wchar16* target, const wchar16* streamName, size_t nameUnits,
                    wchar16 (&path)[kStreamPathUnits]) {
  const size_t targetUnits = wideLength(target);
  size_t at = 0;
  if (targetUnits == 1) {
    path[at++] = u'.';
    path[at++] = u'\\';
  }
  if (at + targetUnits + nameUnits >= kStreamPathUnits) return false;
  memcpy(path + at, target, targetUnits * sizeof(wchar16));
  at += targetUnits;
  memcpy(path + at, streamName, nameUnits * sizeof(wchar16));
  path[at + nameUnits] = 0;
  return true;
}

void applyStreamBlock(ArchiveReader& archive, const char* name, const wchar16* wideName) {
  if (!plat::hasSecurityAndStreams()) return;
  wchar16 target[kNameSize];
  if (!streamTarget(name, wideName, target)) return;
  const ByteArray& extra = archive.serviceHeader.extraData;
  const size_t units = streamNameUnits(extra.size());
  wchar16 streamName[kStreamPathUnits];
  wchar16 path[kStreamPathUnits];
  if (units >= kStreamPathUnits) {
    SetCode(ExitBadData);
    return;
  }
  streamNameFromExtra(extra.data(), units, streamName);
  // A name that is not a stream's would make the path another file, perhaps outside the
  // destination; it is damaged data, refused like a path that is too long.
  if (!makeStreamPath(target, streamName, units, path) || !isStreamName(streamName, units)) {
    SetCode(ExitBadData);
    return;
  }

  FoundEntry found;
  const bool exists = lookupEntry(name, wideName, &found);
  const bool readOnly = exists && (found.attributes & plat::kAttrReadOnly) != 0;
  if (readOnly) setAttributes(name, wideName, found.attributes & ~plat::kAttrReadOnly);
  writeStream(archive, path);
  // Writing the stream changed the file's times; they are put back as they were.
  DiskFile file;
  if (exists && file.openExisting(name, wideName, true, true))
    file.putBackTimes(&found.created, &found.accessed, &found.modified);
  file.closeFile();
  if (readOnly) setAttributes(name, wideName, found.attributes);
}

void restoreServiceData(ExtractOptions& options, ArchiveReader& archive, const char* name,
                        const wchar16* wideName, bool createdByRun) {
  const char* blockName = archive.serviceHeader.name;
  if (options.restoreSecurity && createdByRun && strcmp(blockName, kServiceSecurity) == 0)
    applySecurityBlock(archive, name, wideName);
  else if (strcmp(blockName, kServiceStream) == 0)
    applyStreamBlock(archive, name, wideName);
}
