// Files and folders on POSIX: descriptors for handles, permission bits for the read-only
// attribute, utimensat for times. Names are turned into UTF-8 with '/' separators here.
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Platform.h"
#include "platform/posix/PosixCommon.h"

namespace plat {
namespace {

int fdOf(FileHandle h) { return static_cast<int>(h); }

// Access and modification times for futimens/utimensat; a null time is left alone.
void fillTimes(const FileTime* accessed, const FileTime* modified, struct timespec times[2]) {
  times[0].tv_sec = times[1].tv_sec = 0;
  times[0].tv_nsec = times[1].tv_nsec = UTIME_OMIT;
  if (accessed != nullptr) times[0] = posix::toTimespec(*accessed);
  if (modified != nullptr) times[1] = posix::toTimespec(*modified);
}

// The write bits that a file loses when made read-only and gets back when it stops
// being so: the user's, plus group and others where they may read, within the umask.
mode_t restoredWriteBits(mode_t mode) {
  mode_t mask = umask(0);
  umask(mask);
  mode_t bits = S_IWUSR;
  if (mode & S_IRGRP) bits |= S_IWGRP;
  if (mode & S_IROTH) bits |= S_IWOTH;
  return bits & ~(mask & (S_IWGRP | S_IWOTH));
}

}  // namespace

namespace posix {

bool toNativePath(const char* name, const wchar16* wide, NativePath* out) {
  if (wide != nullptr && wide[0] != 0) {
    if (!utf16ToUtf8(wide, out->text, sizeof out->text)) return false;
  } else {
    if (name == nullptr || name[0] == 0) return false;
    size_t len = strlen(name);
    if (len >= sizeof out->text) return false;
    memcpy(out->text, name, len + 1);
  }
  for (char* p = out->text; *p != 0; p++)
    if (*p == '\\') *p = '/';
  return true;
}

uint32_t attributesOf(const struct stat& st) {
  uint32_t attributes = 0;
  if (S_ISDIR(st.st_mode)) attributes |= kAttrFolder;
  if (S_ISREG(st.st_mode)) attributes |= kAttrArchive;
  if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) attributes |= kAttrReadOnly;
  return attributes;
}

}  // namespace posix

bool useWideApi() { return true; }

// Folders are refused, as the system refuses to open them as files on Windows.
FileHandle openExisting(const char* name, const wchar16* wide, bool forUpdate, bool) {
  posix::NativePath path;
  if (!posix::toNativePath(name, wide, &path)) return kInvalidFile;
  int fd = open(path.text, (forUpdate ? O_RDWR : O_RDONLY) | O_CLOEXEC);
  if (fd < 0) return kInvalidFile;
  struct stat st;
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    close(fd);
    errno = EISDIR;
    return kInvalidFile;
  }
  if (S_ISREG(st.st_mode)) posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  return fd;
}

FileHandle createAlways(const char* name, const wchar16* wide) {
  posix::NativePath path;
  if (!posix::toNativePath(name, wide, &path)) return kInvalidFile;
  int fd = open(path.text, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
  return fd < 0 ? kInvalidFile : fd;
}

bool closeFile(FileHandle h) { return h != kInvalidFile && close(fdOf(h)) == 0; }

int32_t readFile(FileHandle h, void* buffer, uint32_t size) {
  if (size > 0x7FFFF000u) size = 0x7FFFF000u;
  for (;;) {
    ssize_t got = read(fdOf(h), buffer, size);
    if (got >= 0) return static_cast<int32_t>(got);
    if (errno != EINTR) return -1;
  }
}

// A short write is continued, so that only a real failure reports a partial count.
bool writeFile(FileHandle h, const void* data, uint32_t size, uint32_t* written) {
  const char* p = static_cast<const char*>(data);
  uint32_t done = 0;
  while (done < size) {
    ssize_t put = write(fdOf(h), p + done, size - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) break;
    done += static_cast<uint32_t>(put);
  }
  if (written != nullptr) *written = done;
  return done == size;
}

int64_t seekFile(FileHandle h, int64_t offset, SeekOrigin origin) {
  const int whence = origin == kSeekCurrent ? SEEK_CUR : origin == kSeekEnd ? SEEK_END : SEEK_SET;
  off_t result = lseek(fdOf(h), static_cast<off_t>(offset), whence);
  return result < 0 ? -1 : static_cast<int64_t>(result);
}

bool setEndOfFile(FileHandle h) {
  off_t here = lseek(fdOf(h), 0, SEEK_CUR);
  return here >= 0 && ftruncate(fdOf(h), here) == 0;
}

// There is no settable creation time on POSIX; it is ignored.
bool setFileTimes(FileHandle h, const FileTime*, const FileTime* accessed,
                  const FileTime* modified) {
  struct timespec times[2];
  fillTimes(accessed, modified, times);
  return futimens(fdOf(h), times) == 0;
}

FileKind fileKind(FileHandle h) {
  struct stat st;
  if (h == kInvalidFile || fstat(fdOf(h), &st) != 0) return kFileUnknown;
  if (S_ISCHR(st.st_mode)) return kFileChar;
  if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) return kFilePipe;
  return kFileDisk;
}

bool deleteFile(const char* name, const wchar16* wide) {
  posix::NativePath path;
  return posix::toNativePath(name, wide, &path) && unlink(path.text) == 0;
}

// Like the Windows call, a move never replaces an existing entry.
bool moveFile(const char* from, const char* to) {
  posix::NativePath source, target;
  if (!posix::toNativePath(from, nullptr, &source) || !posix::toNativePath(to, nullptr, &target))
    return false;
#if defined(RENAME_NOREPLACE)
  if (renameat2(AT_FDCWD, source.text, AT_FDCWD, target.text, RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
#endif
  struct stat st;
  if (lstat(target.text, &st) == 0) {
    errno = EEXIST;
    return false;
  }
  return rename(source.text, target.text) == 0;
}

bool deleteAtRestart(const char*) { return false; }

// A link is described as Windows describes one: its own entry, a folder when it leads to one.
uint32_t getAttributes(const char* name, const wchar16* wide) {
  posix::NativePath path;
  struct stat st;
  if (!posix::toNativePath(name, wide, &path) || lstat(path.text, &st) != 0) return kNoAttributes;
  if (!S_ISLNK(st.st_mode)) return posix::attributesOf(st);
  struct stat target;
  const bool folder = stat(path.text, &target) == 0 && S_ISDIR(target.st_mode);
  return kAttrReparsePoint | (folder ? kAttrFolder : kAttrArchive);
}

// A link's own mode means nothing and chmod would change its target's: refused.
bool setAttributes(const char* name, const wchar16* wide, uint32_t attributes) {
  posix::NativePath path;
  struct stat st;
  if (!posix::toNativePath(name, wide, &path) || lstat(path.text, &st) != 0 || S_ISLNK(st.st_mode))
    return false;
  const mode_t allWrite = S_IWUSR | S_IWGRP | S_IWOTH;
  mode_t mode = st.st_mode & posix::kPermissionBits;
  if (attributes & kAttrReadOnly)
    mode &= ~allWrite;
  else if ((mode & allWrite) == 0)
    mode |= restoredWriteBits(mode);
  if (mode == (st.st_mode & posix::kPermissionBits)) return true;
  return chmod(path.text, mode) == 0;
}

CreateFolderResult createFolder(const char* name, const wchar16* wide) {
  posix::NativePath path;
  if (!posix::toNativePath(name, wide, &path)) return kFolderFailed;
  if (mkdir(path.text, 0777) == 0) return kFolderCreated;
  return errno == ENOENT || errno == ENOTDIR ? kFolderParentMissing : kFolderFailed;
}

bool setFolderTimes(const char* name, const FileTime*, const FileTime* accessed,
                    const FileTime* modified) {
  posix::NativePath path;
  if (!posix::toNativePath(name, nullptr, &path)) return false;
  struct timespec times[2];
  fillTimes(accessed, modified, times);
  return utimensat(AT_FDCWD, path.text, times, AT_SYMLINK_NOFOLLOW) == 0;
}

bool isLinkOrHardLinked(const char* name, const wchar16* wide) {
  posix::NativePath path;
  struct stat st;
  if (!posix::toNativePath(name, wide, &path) || lstat(path.text, &st) != 0) return false;
  return S_ISLNK(st.st_mode) || (!S_ISDIR(st.st_mode) && st.st_nlink > 1);
}

}  // namespace plat
