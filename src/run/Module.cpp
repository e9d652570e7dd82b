// The passes of a run: the command-line scan, the comment pass, the extraction pass and
// the install step of the start sequence.
#include <stdlib.h>
#include <string.h>

#include "archive/ArchiveReader.h"
#include "archive/Comment.h"
#include "base/ExitStatus.h"
#include "base/RunState.h"
#include "base/TextCopy.h"
#include "crypt/Crc32.h"
#include "extract/Extractor.h"
#include "fsys/Encoding.h"
#include "fsys/Folders.h"
#include "platform/Platform.h"
#include "run/Entry.h"
#include "script/CommandSwitches.h"
#include "script/ScriptActions.h"
#include "script/ScriptRunner.h"
#include "script/SfxSettings.h"

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Finds the first silent switch outside double quotes: "/s" anywhere, "-s" at the start
// or after a blank, followed by the end of the text or a blank.
bool hasSilentSwitch(const char* tail) {
  int quotes = 0;
  for (int i = 0; tail[i]; i++) {
    if (tail[i] == '"') {
      quotes++;
      continue;
    }
    if (quotes % 2) continue;
    bool opens = tail[i] == '/' || (tail[i] == '-' && (i == 0 || isBlank(tail[i - 1])));
    if (!opens) continue;
    char s = tail[i + 1];
    char after = s ? tail[i + 2] : 0;
    if ((s == 's' || s == 'S') && (after == 0 || isBlank(after))) return true;
  }
  return false;
}

}  // namespace

ArchiveComment& Comment() {
  static ArchiveComment comment;
  return comment;
}

void PrepareRun() {
  BuildCrcTable();
  ResetExitStatus();
}

void ScanCommandLine(const char* commandLine) {
  char* tail = Process().commandTail;
  tail[0] = 0;
  const char* p = commandLine;
  if (*p == '"') {
    p = strchr(p + 1, '"');
    if (p == nullptr) return;  // no closing quote: no switch at all
  }
  while (*p && !isBlank(*p) && *p != '/') p++;
  if (*p == 0) return;
  copyText(tail, kNameSize, p);
  if (hasSilentSwitch(tail)) {
    SfxSettings().silentLevel = 1;
    SfxSettings().silentFromCommandLine = true;
  }
  ScanCommandSwitches(tail);
  const char* q = tail;
  while (isBlank(*q)) q++;
  if (*q == 0) tail[0] = 0;
}

void ReadArchiveComment(const char* archiveName, char** text, int32_t* length) {
  PrepareRun();
  ArchiveReader archive;
  if (!archive.OpenArchive(archiveName, nullptr)) return;
  ByteArray comment;
  if (ReadComment(archive, comment)) {
    char* copy = static_cast<char*>(malloc(comment.size() + 1));
    if (copy != nullptr) {  // no room for it: the run goes on without a script
      memcpy(copy, comment.data(), comment.size());
      copy[comment.size()] = 0;
      *text = copy;
      *length = static_cast<int32_t>(comment.size());
    }
  }
  archive.closeFile();
}

namespace {
// The decode timer: when VOK_DECODE_TIME_FILE names a file, the extraction pass writes the
// microseconds it spent on file data there. Benchmarks read it to leave out what a whole
// process run adds (start-up, above all Wine's); nothing else depends on it.
void WriteDecodeTime(uint64_t micros) {
  char name[kNameSize];
  if (!plat::getEnv("VOK_DECODE_TIME_FILE", name, sizeof name) || name[0] == 0) return;
  char text[24];
  char* first = text + sizeof text - 1;
  *first = '\n';
  do {
    *--first = char('0' + micros % 10);
    micros /= 10;
  } while (micros != 0);
  const plat::FileHandle h = plat::createAlways(name, nullptr);
  if (h == plat::kInvalidFile) return;
  uint32_t written;
  plat::writeFile(h, first, uint32_t(text + sizeof text - first), &written);
  plat::closeFile(h);
}
}  // namespace

void RunExtraction(const char* archiveName) {
  PrepareRun();
  ExtractOptions options;
  options.command = 'X';
  options.fileMasks.AddName("*", nullptr);
  options.AddArchive(archiveName, nullptr);
  options.restoreSecurity = true;
  Extractor extractor;
  extractor.Run(options);
  WriteDecodeTime(extractor.decodeMicros);
}

// Whether something can be made in the current folder, tried before anything runs: a
// folder the user may enter but not write (Program Files for an installer that runs with
// the user's rights) would otherwise end in one error per file.
namespace {
bool canWriteHere() {
  char probe[kNameSize];
  if (!plat::createPrivateFolder(".", "vok", probe, sizeof probe)) return false;
  plat::removeTree(probe);
  return true;
}
}  // namespace

InstallFolder EnterInstallFolder(const char* destination) {
  makeParents(destination, nullptr, false);
  if (!plat::setCurrentDirectory(destination)) {
    SetCode(ExitWarning);
    return InstallFolder::kNotAccessible;
  }
  if (!canWriteHere()) {
    SetCode(ExitWarning);
    return InstallFolder::kNotWritable;
  }
  SaveDestination(destination);
  return InstallFolder::kInstalled;
}

void RunInstall(ScriptHost* host) {
  const char* script = Comment().text;
  RunScript(host, script, PhasePresetup);
  RunScript(host, script, PhaseDelete);
  RunExtraction(Process().moduleFileName);
  RunScript(host, script, PhaseShortcuts);
}
