// Placeholder: every operation fails until the backend is written.
#include "platform/Platform.h"

#include <unistd.h>

namespace plat {

bool useWideApi() { return false; }
FileHandle openExisting(const char* name, const wchar16* wide, bool forUpdate, bool shareWrite) { return kInvalidFile; }
FileHandle createAlways(const char* name, const wchar16* wide) { return kInvalidFile; }
bool closeFile(FileHandle h) { return false; }
int32_t readFile(FileHandle h, void* buffer, uint32_t size) { return -1; }
bool writeFile(FileHandle h, const void* data, uint32_t size, uint32_t* written) { return false; }
int64_t seekFile(FileHandle h, int64_t offset, SeekOrigin origin) { return -1; }
bool setEndOfFile(FileHandle h) { return false; }
bool setFileTimes(FileHandle h, const FileTime* created, const FileTime* accessed,
                  const FileTime* modified) { return false; }
FileKind fileKind(FileHandle h) { return kFileUnknown; }
bool deleteFile(const char* name, const wchar16* wide) { return false; }
bool moveFile(const char* from, const char* to) { return false; }
bool deleteAtRestart(const char* name) { return false; }
uint32_t getAttributes(const char* name, const wchar16* wide) { return kNoAttributes; }
bool setAttributes(const char* name, const wchar16* wide, uint32_t attributes) { return false; }
CreateFolderResult createFolder(const char* name, const wchar16* wide) { return kFolderFailed; }
bool setFolderTimes(const char* name, const FileTime* created, const FileTime* accessed,
                    const FileTime* modified) { return false; }
FindHandle findFirst(const char* pattern, const wchar16* widePattern, FindData* out) { return kInvalidFind; }
bool findNext(FindHandle h, FindData* out) { return false; }
void findClose(FindHandle h) {}
bool isDoubleByteCodePage() { return false; }
bool isLeadByte(uint8_t byte) { return false; }
void oemToAnsi(const char* src, char* dest, size_t destSize) {}
void ansiToOem(const char* src, char* dest, size_t destSize) {}
uint8_t upperAnsiByte(uint8_t byte) { return 0; }
bool wideToAnsi(const wchar16* src, char* dest, size_t destSize) { return false; }
bool ansiToWide(const char* src, wchar16* dest, size_t destUnits) { return false; }
bool sameTextNoCase(const char* a, const char* b, int n) { return false; }
const char* commandLine() { return ""; }
bool moduleFileName(char* dest, size_t destSize) { return false; }
bool getEnv(const char* name, char* dest, size_t destSize) { return false; }
bool setEnv(const char* name, const char* value) { return false; }
bool currentDirectory(char* dest, size_t destSize) { return false; }
bool setCurrentDirectory(const char* name) { return false; }
bool tempPath(char* dest, size_t destSize) { return false; }
bool fullPathName(const char* name, char* dest, size_t destSize) { return false; }
uint32_t tickCount() { return 0; }
void sleepMs(uint32_t ms) {}
void exitProcess(int code) { _exit(code); }
bool calendarToFileTime(const TimeValue& t, FileTime* out) { return false; }
FileTime localToUtc(FileTime local) { return 0; }
TimeValue fileTimeToLocal(FileTime utc) { return TimeValue(); }
uint32_t lastError() { return 0; }
void setLastError(uint32_t value) {}

}  // namespace plat
