// DiskFile: the one object through which the system opens, creates, reads, writes,
// positions, closes and deletes files. Failures of reads, writes, seeks and closes go by
// default to the exit-status reports (most of which end the process), so callers do not
// check for them. Every open object is registered in a process-wide table of 256 slots,
// so that a fatal exit can close all files and delete the outputs this run created and
// did not finish.
#pragma once

#include "base/Types.h"
#include "platform/Platform.h"

class DiskFile {
 public:
  DiskFile() = default;
  virtual ~DiskFile();  // an output abandoned while open (createdHere) is deleted
  DiskFile(const DiskFile&) = delete;
  DiskFile& operator=(const DiskFile&) = delete;

  bool openExisting(const char* name, const wchar16* wide, bool forUpdate = false,
                    bool shareWrite = false);
  bool openOrReport(const char* name, const wchar16* wide);
  bool createAlways(const char* name, const wchar16* wide);
  bool createOrReport(const char* name, const wchar16* wide);
  bool closeFile();
  bool closeAndDelete();

  void writeAll(const void* data, uint32_t size);
  int32_t readSome(void* buffer, uint32_t size);  // count, 0 at the end, or -1
  bool trySeek(int64_t offset, plat::SeekOrigin origin);
  void seekTo(int64_t offset, plat::SeekOrigin origin);
  int64_t position();
  int64_t length();
  void presize(int64_t size);
  uint8_t readByte();

  bool applyTimes(const TimeValue* modified, const TimeValue* created, const TimeValue* accessed);
  // System file times as a look-up reported them; null leaves a time unchanged.
  bool putBackTimes(const FileTime* created, const FileTime* accessed, const FileTime* modified);
  bool applyAttributes(uint32_t attributes);
  bool isStreamDevice();

  bool isOpen() const { return handle_ != plat::kInvalidFile; }
  bool createdHere() const { return createdHere_; }
  uint32_t closeCount() const { return closeCount_; }
  const char* narrowName() const { return narrowName_; }
  const wchar16* wideName() const { return wideName_; }
  void setReportErrors(bool on) { reportErrors_ = on; }

  // Closes every registered file; deletes those created here. True when all closed.
  static bool closeEverything();

 private:
  void takeNames(const char* name, const wchar16* wide);
  void registerOpen();
  void unregister();
  int32_t readOnce(void* buffer, uint32_t size);

  plat::FileHandle handle_ = plat::kInvalidFile;
  bool createdHere_ = false;
  bool reportErrors_ = true;
  char narrowName_[kNameSize] = {};
  wchar16 wideName_[kNameSize] = {};
  uint32_t closeCount_ = 0;
};

// Restores a file position at the end of its scope, unless the file was closed (and
// perhaps reopened) meanwhile.
class SavedPosition {
 public:
  explicit SavedPosition(DiskFile& file);
  ~SavedPosition();
  SavedPosition(const SavedPosition&) = delete;
  SavedPosition& operator=(const SavedPosition&) = delete;

 private:
  DiskFile& file_;
  int64_t position_;
  uint32_t closeCount_;
};
