// Files by handle and by name on Win32: open, create, read, write, seek, times, kind,
// delete, rename and attributes, each one system call.
#include "platform/win32/Win32Api.h"

namespace plat {

bool useWideApi() {
  // Read once: the platform cannot change while the process runs.
  static int cached = -1;
  if (cached < 0) {
    OSVERSIONINFOA info = {};
    info.dwOSVersionInfoSize = sizeof(info);
    cached = GetVersionExA(&info) && info.dwPlatformId == VER_PLATFORM_WIN32_NT ? 1 : 0;
  }
  return cached == 1;
}

static FileHandle createFile(const char* name, const wchar16* wide, DWORD access, DWORD share,
                             DWORD disposition, DWORD flags) {
  HANDLE h = takeWidePath(wide)
                 ? CreateFileW(asWin(wide), access, share, nullptr, disposition, flags, nullptr)
                 : CreateFileA(name, access, share, nullptr, disposition, flags, nullptr);
  return fromHandle(h);
}

FileHandle openExisting(const char* name, const wchar16* wide, bool forUpdate, bool shareWrite) {
  const DWORD access = GENERIC_READ | (forUpdate ? GENERIC_WRITE : 0);
  const DWORD share = FILE_SHARE_READ | (shareWrite ? FILE_SHARE_WRITE : 0);
  return createFile(name, wide, access, share, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN);
}

FileHandle createAlways(const char* name, const wchar16* wide) {
  const DWORD existing = takeWidePath(wide) ? GetFileAttributesW(asWin(wide)) : GetFileAttributesA(name);
  if (existing != INVALID_FILE_ATTRIBUTES && (existing & FILE_ATTRIBUTE_REPARSE_POINT)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return kInvalidFile;
  }
  return createFile(name, wide, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, CREATE_ALWAYS, 0);
}

bool closeFile(FileHandle h) { return h != kInvalidFile && CloseHandle(toHandle(h)) != 0; }

int32_t readFile(FileHandle h, void* buffer, uint32_t size) {
  // The count travels back as a signed 32-bit value, so one read never asks for more.
  if (size > 0x7FFFFFFF) size = 0x7FFFFFFF;
  DWORD count = 0;
  if (!ReadFile(toHandle(h), buffer, size, &count, nullptr)) return -1;
  return static_cast<int32_t>(count);
}

bool writeFile(FileHandle h, const void* data, uint32_t size, uint32_t* written) {
  DWORD count = 0;
  const bool ok = WriteFile(toHandle(h), data, size, &count, nullptr) != 0;
  if (written) *written = count;
  return ok && count == size;
}

int64_t seekFile(FileHandle h, int64_t offset, SeekOrigin origin) {
  LONG high = static_cast<LONG>(offset >> 32);
  // 0xFFFFFFFF is also a valid low half; only a fresh error code tells a failure apart.
  SetLastError(NO_ERROR);
  const DWORD low = SetFilePointer(toHandle(h), static_cast<LONG>(static_cast<uint32_t>(offset)),
                                   &high, static_cast<DWORD>(origin));
  if (low == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR) return -1;
  return static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(high)) << 32) | low);
}

bool setEndOfFile(FileHandle h) { return SetEndOfFile(toHandle(h)) != 0; }

bool setFileTimes(FileHandle h, const FileTime* created, const FileTime* accessed,
                  const FileTime* modified) {
  FILETIME c, a, m;
  return SetFileTime(toHandle(h), optionalFiletime(created, &c), optionalFiletime(accessed, &a),
                     optionalFiletime(modified, &m)) != 0;
}

FileKind fileKind(FileHandle h) {
  switch (GetFileType(toHandle(h))) {
    case FILE_TYPE_DISK: return kFileDisk;
    case FILE_TYPE_CHAR: return kFileChar;
    case FILE_TYPE_PIPE: return kFilePipe;
    default: return kFileUnknown;
  }
}

bool deleteFile(const char* name, const wchar16* wide) {
  return (takeWidePath(wide) ? DeleteFileW(asWin(wide)) : DeleteFileA(name)) != 0;
}

bool moveFile(const char* from, const char* to) { return MoveFileA(from, to) != 0; }

bool deleteAtRestart(const char* name) {
  return MoveFileExA(name, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT) != 0;
}

uint32_t getAttributes(const char* name, const wchar16* wide) {
  return takeWidePath(wide) ? GetFileAttributesW(asWin(wide)) : GetFileAttributesA(name);
}

bool isLinkOrHardLinked(const char* name, const wchar16* wide) {
  const DWORD attributes = getAttributes(name, wide);
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return true;
  // No access asked for: only the file's information is read, whoever holds it open.
  HANDLE h = toHandle(createFile(name, wide, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT));
  if (h == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info;
  const bool shared = GetFileInformationByHandle(h, &info) && info.nNumberOfLinks > 1;
  CloseHandle(h);
  return shared;
}

// SetFileAttributes changes a reparse point itself, never its target.
bool setAttributes(const char* name, const wchar16* wide, uint32_t attributes) {
  return (takeWidePath(wide) ? SetFileAttributesW(asWin(wide), attributes)
                             : SetFileAttributesA(name, attributes)) != 0;
}

}  // namespace plat
