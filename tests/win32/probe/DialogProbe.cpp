// vok-dialog-probe: shows one prompt of the Windows front end through the same calls the
// extraction makes (ui/Prompts.h, AskWriteRetry) and prints what the logic received, one
// "key=value" line each, for the dialog tests to check.
//
//   password NAME                      AskPassword
//   volume NAME                        AskNextVolume
//   replace NAME NEWSIZE DOSTIME       AskReplace (rename included)
//   retry NAME                         AskWriteRetry
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/ExitStatus.h"
#include "base/RunState.h"
#include "base/Types.h"
#include "platform/Platform.h"
#include "ui/FrontEnd.h"
#include "ui/Prompts.h"

namespace {

void printState() {
  std::printf("runState=%d\n", static_cast<int>(Process().runState));
  std::printf("overwriteAll=%d\n", ReplacePolicy().overwriteAll ? 1 : 0);
  std::printf("skipExisting=%d\n", ReplacePolicy().skipExisting ? 1 : 0);
}

int askPassword(const char* name) {
  char password[kPasswordSize] = {};
  const bool ok = AskPassword(kPasswordForFile, name, password, sizeof password);
  std::printf("result=%d\npassword=%s\nremembered=%s\n", ok ? 1 : 0, password,
              Process().runPassword);
  return 0;
}

int askVolume(const char* name) {
  char volume[kNameSize] = {};
  std::snprintf(volume, sizeof volume, "%s", name);
  const bool ok = AskNextVolume(volume);
  std::printf("result=%d\nname=%s\n", ok ? 1 : 0, volume);
  return 0;
}

int askReplace(const char* name, const char* size, const char* dosTime) {
  char buffer[kNameSize] = {};
  std::snprintf(buffer, sizeof buffer, "%s", name);
  const ReplaceAnswer answer = AskReplace(buffer, std::strtoull(size, nullptr, 10),
                                         static_cast<uint32_t>(std::strtoul(dosTime, nullptr, 0)));
  std::printf("answer=%c\nname=%s\n", "-YNRC"[answer], buffer);
  return 0;
}

int askRetry(const char* name) {
  plat::setLastError(1234);
  const bool retry = AskWriteRetry(name);
  std::printf("result=%d\nlastError=%u\n", retry ? 1 : 0, plat::lastError());
  return 0;
}

int usage() {
  std::fprintf(stderr, "usage: vok-dialog-probe password|volume|replace|retry ARGS...\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return usage();
  const std::string kind = argv[1];
  FrontEnd& frontEnd = CreateFrontEnd();
  frontEnd.initialize();
  int status;
  if (kind == "password")
    status = askPassword(argv[2]);
  else if (kind == "volume")
    status = askVolume(argv[2]);
  else if (kind == "replace" && argc >= 5)
    status = askReplace(argv[2], argv[3], argv[4]);
  else if (kind == "retry")
    status = askRetry(argv[2]);
  else
    status = usage();
  printState();
  std::fflush(stdout);
  frontEnd.shutdown();
  return status;
}
