// The operating-system layer. Every layer above reaches the system only through these
// functions; src/platform/win32 implements them with the Win32 calls, src/platform/posix
// maps them onto POSIX.
//
// Names: every function that takes a file name takes a narrow name (ANSI code page on
// Windows, UTF-8 on POSIX) and an optional wide (UTF-16) name. A non-empty wide name
// selects the wide system function on systems where useWideApi() holds; otherwise the
// narrow name is used. Names built by the system use the backslash as separator; the
// POSIX backend turns both backslash and slash into the slash at this boundary.
//
// Errors are values: bool, -1, or an invalid handle. Nothing here reports to the user.
#pragma once

#include "base/Types.h"

namespace plat {

// ---- Files -----------------------------------------------------------------------------

typedef intptr_t FileHandle;
constexpr FileHandle kInvalidFile = -1;

enum SeekOrigin { kSeekBegin = 0, kSeekCurrent = 1, kSeekEnd = 2 };
enum FileKind { kFileDisk = 1, kFileChar = 2, kFilePipe = 3, kFileUnknown = 0 };

// True on the NT family (Windows) and always on POSIX: wide names are honoured.
bool useWideApi();

// Opens an existing file for reading (plus writing when forUpdate); other openers may read
// (and write when shareWrite). Sequential-scan hint.
FileHandle openExisting(const char* name, const wchar16* wide, bool forUpdate, bool shareWrite);
// Creates or truncates a file for reading and writing; others may only read it. A link
// (symbolic link, reparse point) found at the name is refused, never followed: another
// account may have planted it where this process writes.
FileHandle createAlways(const char* name, const wchar16* wide);
bool closeFile(FileHandle h);
// One system read; returns the count (0 at the end) or -1.
int32_t readFile(FileHandle h, void* buffer, uint32_t size);
// One system write; returns whether all bytes went out, and how many did in *written.
bool writeFile(FileHandle h, const void* data, uint32_t size, uint32_t* written);
// Moves the file position; returns the new position or -1.
int64_t seekFile(FileHandle h, int64_t offset, SeekOrigin origin);
bool setEndOfFile(FileHandle h);
// Sets the times that are not null; null leaves a time unchanged.
bool setFileTimes(FileHandle h, const FileTime* created, const FileTime* accessed,
                  const FileTime* modified);
FileKind fileKind(FileHandle h);

bool deleteFile(const char* name, const wchar16* wide);
bool moveFile(const char* from, const char* to);
// Schedules a file for deletion at the next restart (Windows); false elsewhere.
bool deleteAtRestart(const char* name);

// Attribute bits as Windows reports them; the POSIX backend maps read-only to the write
// permission bits and folder to directories.
constexpr uint32_t kAttrReadOnly = 0x01;
constexpr uint32_t kAttrHidden = 0x02;
constexpr uint32_t kAttrSystem = 0x04;
constexpr uint32_t kAttrVolumeLabel = 0x08;
constexpr uint32_t kAttrFolder = 0x10;
constexpr uint32_t kAttrArchive = 0x20;
constexpr uint32_t kAttrReparsePoint = 0x400;  // a symbolic link or junction
constexpr uint32_t kNoAttributes = 0xFFFFFFFF;

// Neither follows a link at the name: a link reports its own attributes with
// kAttrReparsePoint (and kAttrFolder for a link to a folder), and its target's attributes
// are never changed through it.
uint32_t getAttributes(const char* name, const wchar16* wide);  // kNoAttributes if absent
bool setAttributes(const char* name, const wchar16* wide, uint32_t attributes);
// True when writing to the file at name would change what another name shows: the name
// holds a link (symbolic link, reparse point) or a file with more than one name (a hard
// link). Such an entry is replaced, never written through.
bool isLinkOrHardLinked(const char* name, const wchar16* wide);

// ---- Folders and look-ups --------------------------------------------------------------

enum CreateFolderResult { kFolderCreated = 0, kFolderFailed = 1, kFolderParentMissing = 2 };
CreateFolderResult createFolder(const char* name, const wchar16* wide);
// Creates a new folder inside parent, named prefix plus six unpredictable characters, in
// one step and with access for the current account only; an existing folder is never
// taken. Writes the new folder's name into dest. False when none could be made.
bool createPrivateFolder(const char* parent, const char* prefix, char* dest, size_t destSize);

// Times of a folder; also sets times on a folder (which cannot be opened as a file). A link
// at the name gets the times itself (where the system allows), its target never.
bool setFolderTimes(const char* name, const FileTime* created, const FileTime* accessed,
                    const FileTime* modified);

// One entry as a search reports it. name/wideName hold only the found name part.
struct FindData {
  char name[kNameSize];
  wchar16 wideName[kNameSize];  // empty when the search ran on the narrow name
  char shortName[16];           // the short (8.3) alias, empty when none
  uint64_t size;
  uint32_t attributes;
  FileTime created, accessed, modified;
};

// A search over the entries that match a pattern (wildcards * and ? in the name part,
// matched as the system matches them). An invalid handle means no entry matched. The "."
// and ".." entries of a folder are never reported.
typedef intptr_t FindHandle;
constexpr FindHandle kInvalidFind = -1;
FindHandle findFirst(const char* pattern, const wchar16* widePattern, FindData* out);
bool findNext(FindHandle h, FindData* out);
void findClose(FindHandle h);

// ---- Text and code pages ---------------------------------------------------------------

// Lead-byte information of the active ANSI code page.
bool isDoubleByteCodePage();
bool isLeadByte(uint8_t byte);
// OEM <-> ANSI conversions of zero-terminated text; dest may equal src; dest holds
// destSize bytes and is always terminated (the result is cut when it would not fit).
void oemToAnsi(const char* src, char* dest, size_t destSize);
void ansiToOem(const char* src, char* dest, size_t destSize);
// Upper-case of one ANSI character (one byte on Windows; a byte below 0x80 on POSIX).
uint8_t upperAnsiByte(uint8_t byte);
// Wide <-> ANSI of zero-terminated text. Characters the code page lacks become "?".
// False when the result (with its terminator) does not fit or the system refuses.
bool wideToAnsi(const wchar16* src, char* dest, size_t destSize);
bool ansiToWide(const char* src, wchar16* dest, size_t destUnits);
// Locale-aware, case-insensitive comparison of whole texts, or of their first n
// characters when n >= 0. True when equal.
bool sameTextNoCase(const char* a, const char* b, int n = -1);
// The program's own string resource id (at most outSize - 1 bytes), its length; -1 when
// the program carries no string table for that id (POSIX, a test program).
int loadStringResource(int id, char* out, int outSize);

// ---- Process and environment -----------------------------------------------------------

// The full command line of the process, as the system gives it (program path first).
const char* commandLine();
bool moduleFileName(char* dest, size_t destSize);
bool getEnv(const char* name, char* dest, size_t destSize);
bool setEnv(const char* name, const char* value);
bool currentDirectory(char* dest, size_t destSize);
bool setCurrentDirectory(const char* name);
// The system's temporary folder, ending with a separator.
bool tempPath(char* dest, size_t destSize);
// Absolute form of a name; false when the system cannot make one.
bool fullPathName(const char* name, char* dest, size_t destSize);
uint32_t tickCount();
// A steady clock in microseconds (from an arbitrary start), for timing work in the run.
uint64_t steadyMicros();
void sleepMs(uint32_t ms);
[[noreturn]] void exitProcess(int code);
// A write past the process's file-size limit then fails like any failed write (a write
// error, the unfinished output deleted) instead of ending the process: POSIX ignores
// SIGXFSZ; Windows has no such signal.
void keepRunningPastSizeLimit();

// ---- Memory ----------------------------------------------------------------------------

// A large block that is read at random (the PPM model's heap, the LZ window). Where the
// system offers large pages without a privilege it asks for them: fewer
// address-translation misses.
// Exhausted memory ends the process like mustAlloc; freeLargeBlock takes the same size.
void* allocLargeBlock(size_t size);
void freeLargeBlock(void* block, size_t size);

// ---- Installer actions: programs, shortcuts, folders the script names ------------------

// Expands %NAME% references to environment variables; a reference to a variable that is
// not set stays as written. False when the result (with its terminator) does not fit.
bool expandEnvironment(const char* src, char* dest, size_t destSize);

// True where "/" starts a program's switches (Windows); elsewhere it separates folders.
bool slashStartsSwitches();

// A started program. Windows: the process handle (may be absent for a document handed
// to a running program); POSIX: the process id.
typedef intptr_t ProcessHandle;
constexpr ProcessHandle kNoProcess = 0;

struct StartRequest {
  const char* file = nullptr;        // program or document, in the current folder's terms
  const char* parameters = nullptr;  // null or empty: none
  const char* verb = nullptr;        // null: the default action
  bool systemReportsErrors = false;  // Windows: the shell may show its own error box
};

// Starts a program, or opens a document with the program associated with it, in the
// current folder. Windows: ShellExecuteExA. POSIX: an executable runs directly (parameters
// split like a command line, blanks separating, double quotes grouping), any other file
// is handed to xdg-open; no shell ever interprets the text. *document tells whether the
// file was opened through an association rather than run as a program.
bool startProgram(const StartRequest& request, ProcessHandle* process, bool* document);
// Waits until the program has ended (Windows: first up to 2 s for its input idle; window
// messages arriving meanwhile are removed without being dispatched).
void waitForProgram(ProcessHandle process);
void closeProgram(ProcessHandle process);

// Deletes a folder with everything in it, or a single file. Links inside are removed,
// never followed.
bool removeTree(const char* name);
// A symbolic link (POSIX) or a reparse point such as a junction (Windows).
bool isLink(const char* name, const wchar16* wide = nullptr);

// The folders shortcuts go to, by their Windows numbers.
enum SpecialFolder {
  kFolderPrograms = 2,
  kFolderStartup = 7,
  kFolderStartMenu = 11,
  kFolderDesktop = 16,
};
// Windows: the shell's folder. POSIX: the XDG desktop folder, the applications menu
// ($XDG_DATA_HOME/applications) for the programs and start menus, the autostart folder
// ($XDG_CONFIG_HOME/autostart) for the startup folder. False when there is none.
bool specialFolderPath(int folder, char* dest, size_t destSize);
// Extension of shortcut files, without the dot: "lnk" (Windows) or "desktop" (POSIX).
const char* shortcutExtension();

struct ShortcutRequest {
  const char* target = nullptr;       // full path of the program, document or folder
  const char* linkFile = nullptr;     // the shortcut file to write
  const char* description = nullptr;  // each of these three may be null
  const char* arguments = nullptr;
  const char* icon = nullptr;
  const char* workFolder = nullptr;   // null or empty: none
};
// Windows: a shell link saved through IPersistFile. POSIX: a freedesktop .desktop entry.
bool createShortcut(const ShortcutRequest& request);
// Tells the shell that a folder's contents changed (Windows); nothing elsewhere.
void notifyFolderChanged(const char* folder);

// Where programs are installed. Windows: "ProgramFilesDir" of HKEY_LOCAL_MACHINE
// "Software\Microsoft\Windows\CurrentVersion". POSIX: $HOME/.local/opt. False (and
// dest empty) when unknown.
bool programFilesFolder(char* dest, size_t destSize);
// The remembered destinations, one value per name. Windows: REG_SZ values of
// HKEY_CURRENT_USER "Software\Ombrix SFX". POSIX: name=value lines of
// $XDG_CONFIG_HOME/vok-sfx/destinations ($XDG_CONFIG_HOME defaults to ~/.config).
bool loadRememberedFolder(const char* valueName, char* dest, size_t destSize);
bool saveRememberedFolder(const char* valueName, const char* folder);

// ---- Security descriptors and named streams -------------------------------------------

// True where files carry security descriptors and named streams the module restores (the
// NT family); elsewhere the blocks that hold them are passed over.
bool hasSecurityAndStreams();

// The process's access token, opened to adjust privileges; kNoToken when it cannot be.
typedef intptr_t TokenHandle;
constexpr TokenHandle kNoToken = 0;
TokenHandle openPrivilegeToken();
// Enables one privilege by name ("SeSecurityPrivilege"); true only when the system really
// granted it, not merely accepted the request.
bool enablePrivilege(TokenHandle token, const char* privilege);
void closeToken(TokenHandle token);

// The security information bits of setFileSecurity.
constexpr uint32_t kOwnerSecurity = 0x1;
constexpr uint32_t kGroupSecurity = 0x2;
constexpr uint32_t kDaclSecurity = 0x4;
constexpr uint32_t kSaclSecurity = 0x8;
// Puts the given parts of a self-relative descriptor on a file or folder.
bool setFileSecurity(const char* name, const wchar16* wide, uint32_t information,
                     const void* descriptor);

// ---- Time ------------------------------------------------------------------------------

// Calendar fields (no time-zone conversion) to a file time; false for impossible dates.
bool calendarToFileTime(const TimeValue& t, FileTime* out);
// Local file time to UTC with the current time-zone rules.
FileTime localToUtc(FileTime local);
// UTC file time to calendar fields in local time (fraction included).
TimeValue fileTimeToLocal(FileTime utc);
// The time now, as a UTC file time.
FileTime currentTime();

// ---- Last error ------------------------------------------------------------------------

// The system's last-error value, saved and put back around user messages.
uint32_t lastError();
void setLastError(uint32_t value);

}  // namespace plat
