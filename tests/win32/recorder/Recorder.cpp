// vok-recorder: stands in for the programs an installer starts (a Setup program, the
// handler of a document or of an install verb) and for a program that keeps a file in
// use. The end-to-end tests read what it recorded.
//
//   vok-recorder [ANY ARGUMENTS]
//       Appends to the file named by VOK_REPORT:
//         args=<the command line after the program's own name, as the system passed it>
//         cwd=<the current folder>
//       then, when VOK_RELEASE names a file, waits (at most 60 s) until that file exists,
//       and appends "end". Nothing is recorded without VOK_REPORT.
//
//   vok-recorder --hold READY RELEASE [FILE]
//       Makes READY, then runs until RELEASE exists (at most 60 s): the program's own file
//       is in use meanwhile, as a running program's is (it can be renamed, not deleted).
//       With FILE, FILE is kept open without any sharing as well (it can be neither
//       renamed nor deleted).
#include <windows.h>

#include <cstdio>
#include <cstring>

namespace {

bool exists(const char* name) { return GetFileAttributesA(name) != INVALID_FILE_ATTRIBUTES; }

bool waitForFile(const char* name) {
  for (int i = 0; i < 1200; i++) {
    if (exists(name)) return true;
    Sleep(50);
  }
  return false;
}

void record(const char* report, const char* line) {
  FILE* out = std::fopen(report, "ab");
  if (out == nullptr) return;
  std::fprintf(out, "%s\r\n", line);
  std::fclose(out);
}

// The command line after the program's name (quoted or not) and the blanks after it.
const char* argumentsOf(const char* line) {
  if (*line == '"') {
    const char* close = std::strchr(line + 1, '"');
    line = close != nullptr ? close + 1 : line + std::strlen(line);
  } else {
    while (*line != 0 && *line != ' ' && *line != '\t') line++;
  }
  while (*line == ' ' || *line == '\t') line++;
  return line;
}

int recordRun() {
  char report[MAX_PATH], release[MAX_PATH], folder[MAX_PATH];
  if (GetEnvironmentVariableA("VOK_REPORT", report, sizeof report) == 0) return 0;
  static char line[40000];
  std::snprintf(line, sizeof line, "args=%s", argumentsOf(GetCommandLineA()));
  record(report, line);
  GetCurrentDirectoryA(sizeof folder, folder);
  std::snprintf(line, sizeof line, "cwd=%s", folder);
  record(report, line);
  if (GetEnvironmentVariableA("VOK_RELEASE", release, sizeof release) != 0) waitForFile(release);
  record(report, "end");
  return 0;
}

int hold(const char* ready, const char* release, const char* locked) {
  HANDLE file = INVALID_HANDLE_VALUE;
  if (locked != nullptr) {
    file = CreateFileA(locked, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      std::fprintf(stderr, "vok-recorder: cannot open %s (%lu)\n", locked, GetLastError());
      return 2;
    }
  }
  HANDLE marker = CreateFileA(ready, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (marker != INVALID_HANDLE_VALUE) CloseHandle(marker);
  const bool released = waitForFile(release);
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  return released ? 0 : 3;
}

}  // namespace

int main(int argc, char** argv) {
  if ((argc == 4 || argc == 5) && std::strcmp(argv[1], "--hold") == 0)
    return hold(argv[2], argv[3], argc == 5 ? argv[4] : nullptr);
  return recordRun();
}
