// Options of the reading commands and the runs behind them. Exit codes are the module's
// (0 ok, 1 warning, 2 fatal, 3 bad data or CRC, 6 open error, ...), plus 1 for a usage
// error, so that a CI step can treat vokpack test like the installer itself.
#include "ReadbackCommands.h"

#include <getopt.h>
#include <stdio.h>
#include <string.h>

#include <string>

#include "ArchiveListing.h"
#include "PasswordInput.h"
#include "ToolUi.h"
#include "base/ExitStatus.h"
#include "base/RunState.h"
#include "extract/Extractor.h"
#include "fsys/Encoding.h"
#include "fsys/Folders.h"
#include "run/Entry.h"

namespace vokpack {

const char kReadbackHelp[] =
    "\n"
    "Reading archives:\n"
    "  vokpack list [--json] [password] ARCHIVE\n"
    "  vokpack test [-v] [password] ARCHIVE\n"
    "  vokpack extract -o FOLDER [--overwrite] [-v] [password] ARCHIVE\n"
    "\n"
    "list shows the entries of an archive or installer (all volumes of a set): size,\n"
    "packed size, method, modification time, attributes, encrypted (*) and solid (s);\n"
    "--json prints one JSON object instead. test decodes every file and checks every\n"
    "CRC without writing anything. extract writes the files with their times and\n"
    "attributes below FOLDER (made when missing), by the installer's own rules: names\n"
    "never reach outside FOLDER, existing files are kept unless --overwrite is given, and\n"
    "the installer script is not run. -v prints a line per file. The password of an\n"
    "encrypted archive is given as create takes it (--ask-password, --password-file,\n"
    "--password-env, --password). Exit codes are the installer's: 0 ok, 1 warning\n"
    "(or usage error), 2 fatal error, 3 corrupt data or CRC error, 6 cannot open.\n";

namespace {

constexpr int kUsageError = 1;

struct ReadbackSettings {
  std::string command;
  std::string archive;
  std::string output;
  bool json = false;
  bool overwrite = false;
  bool verbose = false;
  int passwordFrom = 0;  // 0 none, else the option that gave it
  std::string passwordSource;
};

enum Option { kJson = 256, kOverwrite, kPassword, kPasswordFile, kPasswordEnv, kAskPassword };

int usageError(const std::string& message) {
  fprintf(stderr, "vokpack: %s\nTry 'vokpack --help'.\n", message.c_str());
  return kUsageError;
}

int parse(int argc, char** argv, ReadbackSettings& s) {
  static const option kOptions[] = {
      {"json", no_argument, nullptr, kJson},
      {"overwrite", no_argument, nullptr, kOverwrite},
      {"output", required_argument, nullptr, 'o'},
      {"verbose", no_argument, nullptr, 'v'},
      {"password", required_argument, nullptr, kPassword},
      {"password-file", required_argument, nullptr, kPasswordFile},
      {"password-env", required_argument, nullptr, kPasswordEnv},
      {"ask-password", no_argument, nullptr, kAskPassword},
      {nullptr, 0, nullptr, 0}};
  s.command = argv[1];
  optind = 2;
  opterr = 0;
  for (int c; (c = getopt_long(argc, argv, ":o:v", kOptions, nullptr)) != -1;) {
    switch (c) {
      case kJson: s.json = true; break;
      case kOverwrite: s.overwrite = true; break;
      case 'o': s.output = optarg; break;
      case 'v': s.verbose = true; break;
      case kPassword:
      case kPasswordFile:
      case kPasswordEnv:
      case kAskPassword:
        if (s.passwordFrom != 0) return usageError("give the password one way only");
        s.passwordFrom = c;
        s.passwordSource = optarg ? optarg : "";
        if (c == kPassword) memset(optarg, '*', strlen(optarg));
        break;
      case ':': return usageError(std::string("option needs a value: ") + argv[optind - 1]);
      default: return usageError(std::string("unknown option: ") + argv[optind - 1]);
    }
  }
  if (optind + 1 != argc) return usageError(s.command + " takes one archive");
  s.archive = argv[optind];
  if (s.json && s.command != "list") return usageError("--json belongs to list");
  if ((!s.output.empty() || s.overwrite) && s.command != "extract")
    return usageError("-o and --overwrite belong to extract");
  if (s.command == "extract" && s.output.empty()) return usageError("extract needs -o FOLDER");
  return 0;
}

// Makes the given password the run's password, which every request of the module takes
// without asking.
bool takePassword(ReadbackSettings& s, char* runPassword) {
  if (s.passwordFrom == 0) return true;
  std::string password;
  WriterError e;
  if (s.passwordFrom == kPassword) password = s.passwordSource;
  else if (s.passwordFrom == kPasswordFile) e = passwordFromFile(s.passwordSource, password);
  else if (s.passwordFrom == kPasswordEnv) e = passwordFromEnvironment(s.passwordSource, password);
  else e = askPassword(password);
  wipeString(s.passwordSource);
  if (!e && (password.empty() || password.size() >= size_t(kPasswordSize)))
    e = WriterError::usage("the password must have 1 to " + std::to_string(kPasswordSize - 1) + " bytes");
  if (e) {
    fprintf(stderr, "vokpack: %s\n", e.message.c_str());
    wipeString(password);
    return false;
  }
  memcpy(runPassword, password.c_str(), password.size() + 1);
  wipeString(password);
  return true;
}

int runList(const ReadbackSettings& s) {
  ArchiveListing listing;
  const int code = listArchive(s.archive, listing);
  if (s.json)
    printListingJson(stdout, s.archive, listing);
  else
    printListing(stdout, s.archive, listing);
  return code;
}

// test and extract: the module's extraction run with the tool's options.
int runExtraction(const ReadbackSettings& s, ToolUi& ui) {
  PrepareRun();
  ExtractOptions options;
  options.command = s.command == "test" ? 'T' : 'X';
  options.fileMasks.AddName("*", nullptr);
  options.AddArchive(s.archive.c_str(), nullptr);
  memcpy(options.password, Process().runPassword, sizeof options.password);
  if (options.command == 'X') {
    std::string folder = s.output;
    if (folder.back() != '/') folder += '/';
    if (folder.size() >= sizeof options.destination) return usageError("the folder name is too long");
    // Both forms of the folder: entries with a Unicode name are created through the wide one.
    if (!ansiToWide(folder.c_str(), options.wideDestination, kNameSize))
      return usageError("the folder name cannot be used: " + s.output);
    makeParents(folder.c_str(), nullptr, false);
    snprintf(options.destination, sizeof options.destination, "%s", folder.c_str());
  }
  Extractor extractor;
  extractor.Run(options);
  // As at the module's exit: a run stopped on the way (no password) with nothing else
  // recorded is a user break.
  if (ExitStatus().code == ExitOk && Process().runState != kRunActive) SetCode(ExitUserBreak);
  const int code = ExitStatus().code;
  const char* done = options.command == 'T' ? "tested" : "extracted";
  if (code == ExitOk)
    printf("vokpack: %s %u entries: all OK\n", done, extractor.filesExtracted);
  else
    fprintf(stderr, "vokpack: %s %u entries; problems found (exit code %d)\n", done, extractor.filesExtracted,
            code);
  return code;
}

}  // namespace

bool isReadbackCommand(const char* command) {
  return strcmp(command, "list") == 0 || strcmp(command, "test") == 0 || strcmp(command, "extract") == 0;
}

int runReadbackCommand(int argc, char** argv) {
  ReadbackSettings s;
  if (int code = parse(argc, argv, s)) return code;
  buildLeadByteTable();
  ProcessState& process = Process();
  if (!takePassword(s, process.runPassword)) return kUsageError;
  ToolUiOptions uiOptions;
  uiOptions.showInfo = s.verbose;
  uiOptions.overwrite = s.overwrite;
  ToolUi ui(uiOptions);
  setActiveUi(&ui);
  const int code = s.command == "list" ? runList(s) : runExtraction(s, ui);
  setActiveUi(nullptr);
  secureWipe(process.runPassword, sizeof process.runPassword);
  return code;
}

}  // namespace vokpack
