#include "FuzzWorkspace.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "base/ExitStatus.h"
#include "base/RunState.h"
#include "platform/Platform.h"
#include "run/Entry.h"

#ifdef _WIN32
#include <process.h>
#define FUZZ_PID _getpid()
const char kSeparator = '\\';
#else
#include <unistd.h>
#define FUZZ_PID getpid()
const char kSeparator = '/';
#endif

bool FuzzUi::promptPassword(const char*, char* password) {
  snprintf(password, kPasswordSize, "%s", kFuzzPassword);
  return true;
}

// The proposed name is kept when that volume exists; a missing one ends the set, so the
// extraction never waits on a volume that cannot come.
bool FuzzUi::promptNextVolume(char* name) {
  return ++volumePrompts < 16 && plat::getAttributes(name, nullptr) != plat::kNoAttributes;
}

void FuzzUi::appendMessage(bool, const char* text) { snprintf(lastMessage, sizeof lastMessage, "%s", text); }

void FuzzUi::finishAfterFatalError() {
  fprintf(stderr, "fatal error (exit code %d) after: %s\n", int(ExitStatus().code), lastMessage);
  abort();
}

FuzzWorkspace& FuzzWorkspace::get() {
  static FuzzWorkspace workspace;
  return workspace;
}

FuzzWorkspace::FuzzWorkspace() {
  char base[kNameSize];
  if (!plat::currentDirectory(base, sizeof base)) abort();
  start_ = base;
  if (!plat::tempPath(base, sizeof base)) abort();
  size_t n = strlen(base);
  if (n > 0 && base[n - 1] != '/' && base[n - 1] != '\\') base[n++] = kSeparator, base[n] = 0;
  for (unsigned i = 0;; i++) {
    char candidate[kNameSize];
    const int length = snprintf(candidate, sizeof candidate, "%svokfuzz-%d-%u", base, int(FUZZ_PID), i);
    if (length < 0 || size_t(length) >= sizeof candidate) abort();  // a temporary folder this deep is no place to fuzz
    if (plat::createFolder(candidate, nullptr) == plat::kFolderCreated) {
      root_ = candidate;
      break;
    }
    if (i > 1000) abort();
  }
  setActiveUi(&ui);
}

FuzzWorkspace::~FuzzWorkspace() {
  setActiveUi(nullptr);
  leaveOutput();
  plat::removeTree(root_.c_str());
}

std::string FuzzWorkspace::name(const char* leaf) const { return root_ + kSeparator + leaf; }

void FuzzWorkspace::writeFile(const char* leaf, const uint8_t* data, size_t size) const {
  FILE* f = fopen(name(leaf).c_str(), "wb");
  if (f == nullptr) abort();
  if (size > 0 && fwrite(data, 1, size, f) != size) abort();
  fclose(f);
}

bool FuzzWorkspace::enterEmptyOutput() {
  const std::string out = name("out");
  leaveOutput();
  plat::removeTree(out.c_str());
  return plat::createFolder(out.c_str(), nullptr) == plat::kFolderCreated &&
         plat::setCurrentDirectory(out.c_str());
}

void FuzzWorkspace::leaveOutput() { plat::setCurrentDirectory(start_.c_str()); }

void FuzzWorkspace::resetRun() {
  PrepareRun();
  ProcessState& p = Process();
  p.runState = kRunActive;
  p.errorMessageCount = 0;
  memset(p.runPassword, 0, sizeof p.runPassword);
  ui.volumePrompts = 0;
  ui.lastMessage[0] = 0;
}
