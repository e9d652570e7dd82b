// DiskFile, its process-wide open-file table and SavedPosition. Read, write, seek and
// close failures go to the exit-status reports unless reportErrors was cleared; the fatal
// end closes every open file through the clean-up registered at the first open.
#include "fsys/DiskFile.h"

#include <string.h>

#include "base/ExitStatus.h"
#include "fsys/FileTimes.h"

namespace {

constexpr int kOpenFileSlots = 256;
// A failed read of a pipe or character device above this size is tried once more with
// exactly this size (some devices refuse large requests).
constexpr uint32_t kStreamRetrySize = 20000;

// Borrowed pointers to every open DiskFile, so that a fatal exit can close them all.
DiskFile* openFileTable[kOpenFileSlots];
// Non-zero while closeEverything runs.
int closingAll = 0;

void closeEverythingAtFatalEnd() { DiskFile::closeEverything(); }

size_t wideLength(const wchar16* s) {
  size_t n = 0;
  while (s != nullptr && s[n] != 0) n++;
  return n;
}

// Names that do not fit the fixed fields are refused rather than cut: a cut name would
// point to another file, which a later delete would then remove.
bool namesFit(const char* name, const wchar16* wide) {
  return (name == nullptr || strlen(name) < static_cast<size_t>(kNameSize)) &&
         wideLength(wide) < static_cast<size_t>(kNameSize);
}

// The narrow form of a name for messages: the narrow name, or the wide one converted.
const char* reportName(const char* name, const wchar16* wide, char* buffer) {
  if (name != nullptr && name[0] != 0) return name;
  buffer[0] = 0;
  if (wide != nullptr) plat::wideToAnsi(wide, buffer, kNameSize);
  return buffer;
}

}  // namespace

DiskFile::~DiskFile() {
  if (isOpen()) {
    if (createdHere_)
      closeAndDelete();
    else
      closeFile();
  }
  // A close that failed during closeEverything leaves the slot; it must not outlive us.
  unregister();
}

void DiskFile::takeNames(const char* name, const wchar16* wide) {
  const size_t wideLen = wideLength(wide);
  memcpy(wideName_, wide != nullptr ? wide : u"", (wideLen + 1) * sizeof(wchar16));
  if (name != nullptr && name[0] != 0)
    memcpy(narrowName_, name, strlen(name) + 1);
  else if (wideLen > 0)
    plat::wideToAnsi(wideName_, narrowName_, kNameSize);  // cut if needed; messages only
  else
    narrowName_[0] = 0;
}

void DiskFile::registerOpen() {
  // A fatal end closes what is open and deletes the unfinished outputs.
  RegisterFatalCleanup(kCleanupOutputs, closeEverythingAtFatalEnd);
  for (DiskFile*& slot : openFileTable) {
    if (slot == nullptr) {
      slot = this;
      return;
    }
  }
}

void DiskFile::unregister() {
  for (DiskFile*& slot : openFileTable)
    if (slot == this) slot = nullptr;
}

bool DiskFile::openExisting(const char* name, const wchar16* wide, bool forUpdate,
                            bool shareWrite) {
  if (isOpen()) closeFile();  // never lose an open handle
  createdHere_ = false;
  if (!namesFit(name, wide)) return false;
  takeNames(name, wide);
  plat::FileHandle h = plat::openExisting(narrowName_, wideName_, forUpdate, shareWrite);
  if (h == plat::kInvalidFile) return false;
  handle_ = h;
  registerOpen();
  return true;
}

bool DiskFile::openOrReport(const char* name, const wchar16* wide) {
  if (openExisting(name, wide)) return true;
  char buffer[kNameSize];
  ReportOpenError(reportName(name, wide, buffer));
  return false;
}

bool DiskFile::createAlways(const char* name, const wchar16* wide) {
  if (isOpen()) closeFile();
  createdHere_ = true;
  if (!namesFit(name, wide)) return false;
  takeNames(name, wide);
  plat::FileHandle h = plat::createAlways(narrowName_, wideName_);
  if (h == plat::kInvalidFile) return false;
  handle_ = h;
  registerOpen();
  return true;
}

bool DiskFile::createOrReport(const char* name, const wchar16* wide) {
  if (createAlways(name, wide)) return true;
  SetCode(ExitCreateFailed);
  char buffer[kNameSize];
  ReportCreateError(reportName(name, wide, buffer));
  return false;
}

bool DiskFile::closeFile() {
  bool closed = true;
  if (isOpen()) {
    closed = plat::closeFile(handle_);
    // A failed close during closeEverything keeps its slot for closeEverything to judge.
    if (closed || closingAll == 0) unregister();
    handle_ = plat::kInvalidFile;
    if (!closed && reportErrors_) ReportCloseError();
  }
  closeCount_++;
  return closed;
}

bool DiskFile::closeAndDelete() {
  if (isOpen()) closeFile();
  return plat::deleteFile(narrowName_, wideName_);
}

void DiskFile::writeAll(const void* data, uint32_t size) {
  if (size == 0) return;
  for (;;) {
    uint32_t written = 0;
    if (plat::writeFile(handle_, data, size, &written) || !reportErrors_) return;
    if (!AskWriteRetry(narrowName_)) ReportWriteError(narrowName_);
    // The whole block is written again, so a partial write is undone first.
    if (written > 0 && written < size) seekTo(position() - written, plat::kSeekBegin);
  }
}

int32_t DiskFile::readOnce(void* buffer, uint32_t size) {
  int32_t got = plat::readFile(handle_, buffer, size);
  if (got == -1 && size > kStreamRetrySize && isStreamDevice())
    got = plat::readFile(handle_, buffer, kStreamRetrySize);
  return got;
}

int32_t DiskFile::readSome(void* buffer, uint32_t size) {
  int32_t got = readOnce(buffer, size);
  if (got == -1 && reportErrors_) ReportReadError(narrowName_);
  return got;
}

bool DiskFile::trySeek(int64_t offset, plat::SeekOrigin origin) {
  if (!isOpen()) return true;
  if (offset < 0 && origin != plat::kSeekBegin) {
    offset += origin == plat::kSeekCurrent ? position() : length();
    origin = plat::kSeekBegin;
  }
  return plat::seekFile(handle_, offset, origin) != -1;
}

void DiskFile::seekTo(int64_t offset, plat::SeekOrigin origin) {
  if (!trySeek(offset, origin) && reportErrors_) ReportSeekError(narrowName_);
}

int64_t DiskFile::position() {
  int64_t here = plat::seekFile(handle_, 0, plat::kSeekCurrent);
  if (here == -1 && reportErrors_) ReportSeekError(narrowName_);
  return here;
}

int64_t DiskFile::length() {
  SavedPosition keep(*this);
  seekTo(0, plat::kSeekEnd);
  return position();
}

void DiskFile::presize(int64_t size) {
  if (!trySeek(size, plat::kSeekBegin)) return;
  plat::setEndOfFile(handle_);
  seekTo(0, plat::kSeekBegin);
}

uint8_t DiskFile::readByte() {
  uint8_t byte = 0;
  readSome(&byte, 1);
  return byte;
}

bool DiskFile::applyTimes(const TimeValue* modified, const TimeValue* created,
                          const TimeValue* accessed) {
  FileTime m, c, a;
  const TimeValue* const given[3] = {modified, created, accessed};
  FileTime* const values[3] = {&m, &c, &a};
  const FileTime* passed[3] = {nullptr, nullptr, nullptr};
  for (int i = 0; i < 3; i++)
    if (given[i] != nullptr && given[i]->present() && timeToFileTime(*given[i], values[i]))
      passed[i] = values[i];
  return plat::setFileTimes(handle_, passed[1], passed[2], passed[0]);
}

bool DiskFile::putBackTimes(const FileTime* created, const FileTime* accessed,
                            const FileTime* modified) {
  return plat::setFileTimes(handle_, created, accessed, modified);
}

bool DiskFile::applyAttributes(uint32_t attributes) {
  return setAttributes(narrowName_, wideName_, attributes);
}

bool DiskFile::isStreamDevice() {
  if (!isOpen()) return false;
  const plat::FileKind kind = plat::fileKind(handle_);
  return kind == plat::kFileChar || kind == plat::kFilePipe;
}

bool DiskFile::closeEverything() {
  closingAll++;
  bool allClosed = true;
  for (DiskFile*& slot : openFileTable) {
    DiskFile* file = slot;
    if (file == nullptr) continue;
    file->reportErrors_ = false;
    const bool ok = file->createdHere_ ? file->closeAndDelete() : file->closeFile();
    if (ok)
      slot = nullptr;
    else
      allClosed = false;
  }
  closingAll--;
  return allClosed;
}

SavedPosition::SavedPosition(DiskFile& file)
    : file_(file), position_(file.position()), closeCount_(file.closeCount()) {}

SavedPosition::~SavedPosition() {
  if (file_.closeCount() == closeCount_) file_.seekTo(position_, plat::kSeekBegin);
}
