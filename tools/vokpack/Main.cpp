// vokpack: the command line of the archive writer and installer builder. Parses the
// options, collects the entries and hands them to the writer library.
#include <errno.h>
#include <getopt.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "ArchiveWriter.h"
#include "Encryption.h"
#include "ReadbackCommands.h"
#include "InstallerGlue.h"
#include "ModuleElevation.h"
#include "PasswordInput.h"
#include "SourceTree.h"
#include "TextsCompiler.h"
#include "TimeStamps.h"
#include "VolumeNaming.h"
#include "VolumeTarget.h"

using namespace vokpack;

namespace {

constexpr int kExitOk = 0;
constexpr int kExitUsage = 1;
constexpr int kExitIo = 2;

const char kHelp[] =
    "Usage:\n"
    "  vokpack create [options] -o OUT.vok PATH...\n"
    "  vokpack sfx --sfx MODULE [--texts FILE] [--elevation user|admin] [options] -o SETUP PATH...\n"
    "  vokpack list|test|extract ... ARCHIVE   (see Reading archives below)\n"
    "\n"
    "Makes an archive (create) or an installer (sfx: the module, an optional block of\n"
    "replacement texts and the archive in one file) from files and folders. Folders are\n"
    "added with their contents; a PATH is stored under its last name part, and PATH/.\n"
    "stores a folder's contents without the folder itself.\n"
    "\n"
    "Options:\n"
    "  -o, --output NAME        the archive or installer to write (required)\n"
    "      --sfx MODULE         the self-extracting module (sfx only)\n"
    "      --elevation LEVEL    Windows installers: user (the rights of whoever starts it,\n"
    "                           vok-sfx.exe) or admin (asks for administrator rights,\n"
    "                           vok-sfx-admin.exe, taken from beside --sfx's module)\n"
    "      --texts FILE         translated texts placed between module and archive (sfx\n"
    "                           only); the file format is described in the README\n"
    "  -m, --method N           0 stores file data (default); 1 (fastest) to 5 (best)\n"
    "                           compress it\n"
    "      --ppm=WHEN           PPM blocks for text-like data: auto (at method 5, the\n"
    "                           default), always (whole files, any method) or never\n"
    "      --ppm-order N        PPM model order, 2 to 64 (default 6; above 16 in steps of 3)\n"
    "      --ppm-memory MB      PPM model memory, 1 to 256 MB (default 16)\n"
    "      --filter KIND        transform data before compression: auto (x86 code found by\n"
    "                           its headers or calls), x86, x86e8, ia64, delta:CHANNELS,\n"
    "                           rgb:ROWBYTES[:POS], audio:CHANNELS, capitals, none (default);\n"
    "                           x86, x86e8 and delta take :vm for our own filter program\n"
    "      --solid              mark the archive solid (compressed files then share one\n"
    "                           stream: the window and tables carry over)\n"
    "      --volume-size N      split into volumes of at most N bytes; suffixes k, m, g\n"
    "                           multiply by 1024, 1024^2, 1024^3\n"
    "      --new-naming         volumes named name.part1.vok, name.part2.vok, ... (default)\n"
    "      --old-naming         volumes named name.vok, name.v00, name.v01, ...\n"
    "      --unicode=FORM       non-ASCII names as utf8 (default) or compressed\n"
    "      --times=SET          times to store: m (modification, default), mc (and\n"
    "                           creation), mca (and last access)\n"
    "      --comment FILE       store FILE as the archive comment (the installer script),\n"
    "                           compressed like the files when --method is 1 to 5\n"
    "      --comment-unicode    store the comment (UTF-8 in FILE) as 16-bit characters\n"
    "      --exclude PATTERN    leave out names matching PATTERN (* and ?); repeatable\n"
    "\n"
    "Encryption (AES-128; each file and each encrypted header gets its own random salt):\n"
    "      --ask-password       encrypt file data; ask for the password on the terminal\n"
    "      --password-file FILE encrypt file data with the first line of FILE\n"
    "      --password-env NAME  encrypt file data with the value of variable NAME\n"
    "      --password VALUE     the same with the password itself (other users of the\n"
    "                           system can see command lines: prefer the ways above)\n"
    "      --encrypt-headers    encrypt the headers too, so that names cannot be listed\n"
    "                           without the password (asks for one if none is given)\n"
    "      --encrypt-comment    encrypt the comment too (the installer cannot show it\n"
    "                           before the password is known)\n"
    "      --format-version N   29 (default) or 36: the version written into entries and\n"
    "                           encrypted headers; it selects the key derivation\n"
    "      --salt-seed SEED     derive the salts from SEED instead of the random source,\n"
    "                           for reproducible encrypted output; the same seed and\n"
    "                           password give the same keys, so use one seed per release\n"
    "  -q, --quiet              no summary line\n"
    "  -h, --help               this text\n"
    "\n"
    "Reproducible output: the same files, options and file times give the same bytes,\n"
    "wherever and whenever vokpack runs. Folders are stored in name order (byte order\n"
    "of the names), after the paths given, in the order given. With SOURCE_DATE_EPOCH\n"
    "set (seconds since 1970), times later than it are stored as that time, the\n"
    "comment's time included. Times are stored as local times: build with the same TZ\n"
    "(TZ=UTC) on every machine. Encrypted output needs --salt-seed as well.\n"
    "\n"
    "Exit codes of create and sfx: 0 done, 1 usage error, 2 input/output error.\n";

void printHelp() {
  fputs(kHelp, stdout);
  fputs(kReadbackHelp, stdout);
}

enum class PasswordFrom { kNone, kCommandLine, kFile, kEnvironment, kTerminal };

struct Settings {
  std::string command;
  std::string output;
  std::optional<std::string> module;
  std::optional<std::string> texts;
  std::optional<Elevation> elevation;
  std::optional<std::string> comment;
  bool commentUnicode = false;
  bool quiet = false;
  PasswordFrom passwordFrom = PasswordFrom::kNone;
  std::string passwordSource;  // the value, file or variable name given with the option
  WriterOptions writer;
  CollectOptions collect;
  std::vector<std::string> paths;
};

int usageError(const std::string& message) {
  fprintf(stderr, "vokpack: %s\nTry 'vokpack --help'.\n", message.c_str());
  return kExitUsage;
}

int report(const WriterError& e) {
  fprintf(stderr, "vokpack: %s\n", e.message.c_str());
  return e.kind == WriterError::kUsage ? kExitUsage : kExitIo;
}

bool parseSize(const char* text, uint64_t& size) {
  char* end = nullptr;
  errno = 0;
  const unsigned long long n = strtoull(text, &end, 10);
  if (errno || end == text || text[0] == '-') return false;
  uint64_t unit = 1;
  if (*end) {
    switch (*end | 0x20) {
      case 'k': unit = 1ull << 10; break;
      case 'm': unit = 1ull << 20; break;
      case 'g': unit = 1ull << 30; break;
      default: return false;
    }
    if (end[1]) return false;
  }
  if (n > UINT64_MAX / unit) return false;
  size = n * unit;
  return size > 0;
}

WriterError readFile(const std::string& name, Bytes& out) {
  std::ifstream in(name, std::ios::binary);
  if (!in) return WriterError::io("cannot open " + name + ": " + strerror(errno));
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) return WriterError::io("cannot read " + name);
  return {};
}

enum LongOnly { kSfx = 256, kTexts, kSolid, kVolumeSize, kNewNaming, kOldNaming, kUnicode, kTimes, kComment,
                kCommentUnicode, kExclude, kPassword, kPasswordFile, kPasswordEnv, kAskPassword,
                kEncryptHeaders, kEncryptComment, kFormatVersion, kPpm, kPpmOrder, kPpmMemory, kFilter, kSaltSeed,
                kElevation };

int parse(int argc, char** argv, Settings& s) {
  if (argc < 2) return usageError("no command given");
  s.command = argv[1];
  if (s.command == "-h" || s.command == "--help" || s.command == "help") {
    printHelp();
    exit(kExitOk);
  }
  if (s.command != "create" && s.command != "sfx") return usageError("unknown command: " + s.command);
  static const option kOptions[] = {
      {"output", required_argument, nullptr, 'o'},     {"sfx", required_argument, nullptr, kSfx},
      {"texts", required_argument, nullptr, kTexts},   {"solid", no_argument, nullptr, kSolid},
      {"elevation", required_argument, nullptr, kElevation},
      {"volume-size", required_argument, nullptr, kVolumeSize},
      {"new-naming", no_argument, nullptr, kNewNaming}, {"old-naming", no_argument, nullptr, kOldNaming},
      {"unicode", required_argument, nullptr, kUnicode}, {"times", required_argument, nullptr, kTimes},
      {"comment", required_argument, nullptr, kComment},
      {"comment-unicode", no_argument, nullptr, kCommentUnicode},
      {"ppm", required_argument, nullptr, kPpm},       {"ppm-order", required_argument, nullptr, kPpmOrder},
      {"ppm-memory", required_argument, nullptr, kPpmMemory},
      {"filter", required_argument, nullptr, kFilter},
      {"password", required_argument, nullptr, kPassword},
      {"password-file", required_argument, nullptr, kPasswordFile},
      {"password-env", required_argument, nullptr, kPasswordEnv},
      {"ask-password", no_argument, nullptr, kAskPassword},
      {"encrypt-headers", no_argument, nullptr, kEncryptHeaders},
      {"encrypt-comment", no_argument, nullptr, kEncryptComment},
      {"format-version", required_argument, nullptr, kFormatVersion},
      {"salt-seed", required_argument, nullptr, kSaltSeed},
      {"exclude", required_argument, nullptr, kExclude}, {"quiet", no_argument, nullptr, 'q'},
      {"help", no_argument, nullptr, 'h'},              {"method", required_argument, nullptr, 'm'},              {nullptr, 0, nullptr, 0}};
  optind = 2;
  opterr = 0;
  for (int c; (c = getopt_long(argc, argv, ":o:m:qh", kOptions, nullptr)) != -1;) {
    const std::string arg = optarg ? optarg : "";
    switch (c) {
      case 'o': s.output = arg; break;
      case 'q': s.quiet = true; break;
      case 'm':
        if (arg.size() != 1 || arg[0] < '0' || arg[0] > '5') return usageError("--method takes 0 to 5, not " + arg);
        s.writer.level = arg[0] - '0';
        break;
      case 'h': printHelp(); exit(kExitOk);
      case kSfx: s.module = arg; break;
      case kTexts: s.texts = arg; break;
      case kElevation:
        if (arg != "user" && arg != "admin") return usageError("--elevation takes user or admin, not " + arg);
        s.elevation = arg == "admin" ? Elevation::kAdmin : Elevation::kUser;
        break;
      case kSolid: s.writer.solid = true; break;
      case kVolumeSize:
        if (!parseSize(optarg, s.writer.volumeSize)) return usageError("bad volume size: " + arg);
        break;
      case kNewNaming: s.writer.newNaming = true; break;
      case kOldNaming: s.writer.newNaming = false; break;
      case kUnicode:
        if (arg == "utf8") s.writer.unicodeForm = NameForm::kUtf8;
        else if (arg == "compressed") s.writer.unicodeForm = NameForm::kCompressed;
        else return usageError("--unicode takes utf8 or compressed, not " + arg);
        break;
      case kTimes:
        if (arg != "m" && arg != "mc" && arg != "mca") return usageError("--times takes m, mc or mca, not " + arg);
        s.writer.storeCreated = arg.size() >= 2;
        s.writer.storeAccessed = arg.size() == 3;
        break;
      case kComment: s.comment = arg; break;
      case kCommentUnicode: s.commentUnicode = true; break;
      case kExclude: s.collect.excludes.push_back(arg); break;
      case kPassword:
      case kPasswordFile:
      case kPasswordEnv:
      case kAskPassword:
        if (s.passwordFrom != PasswordFrom::kNone) return usageError("give the password one way only");
        s.passwordFrom = c == kPassword ? PasswordFrom::kCommandLine
                         : c == kPasswordFile ? PasswordFrom::kFile
                         : c == kPasswordEnv ? PasswordFrom::kEnvironment
                                             : PasswordFrom::kTerminal;
        s.passwordSource = arg;
        if (c == kPassword) {
          // Blank it in the process's own argument list; whoever listed the processes
          // before this point may have seen it, hence the warning.
          memset(optarg, '*', strlen(optarg));
          fprintf(stderr,
                  "vokpack: warning: a password on the command line can be seen by other users of this "
                  "system; prefer --password-file, --password-env or --ask-password\n");
        }
        break;
      case kEncryptHeaders: s.writer.encryptHeaders = true; break;
      case kEncryptComment: s.writer.encryptComment = true; break;
      case kSaltSeed:
        if (arg.empty()) return usageError("--salt-seed needs a non-empty seed");
        s.writer.saltSeed = arg;
        break;
      case kFormatVersion:
        if (arg != "29" && arg != "36") return usageError("--format-version takes 29 or 36, not " + arg);
        s.writer.needVersion = uint8_t(atoi(arg.c_str()));
        break;
      case kPpm:
        if (arg == "auto") s.writer.ppm = PpmUse::kAuto;
        else if (arg == "always") s.writer.ppm = PpmUse::kAlways;
        else if (arg == "never") s.writer.ppm = PpmUse::kNever;
        else return usageError("--ppm takes auto, always or never, not " + arg);
        break;
      case kPpmOrder: {
        const int order = atoi(arg.c_str());
        if (order < 2 || order > 64 || PpmEncoder::representableOrder(order) != order)
          return usageError("--ppm-order takes 2 to 16, 19, 22, ..., 64, not " + arg);
        s.writer.ppmOptions.order = order;
        break;
      }
      case kPpmMemory: {
        const int mb = atoi(arg.c_str());
        if (mb < 1 || mb > 256) return usageError("--ppm-memory takes 1 to 256, not " + arg);
        s.writer.ppmOptions.memoryMb = mb;
        break;
      }
      case kFilter:
        if (!parseFilterOption(arg, s.writer.filters)) return usageError("bad filter: " + arg);
        break;
      case ':': return usageError(std::string("option needs a value: ") + argv[optind - 1]);
      default: return usageError(std::string("unknown option: ") + argv[optind - 1]);
    }
  }
  for (int i = optind; i < argc; ++i) s.paths.push_back(argv[i]);
  if (s.output.empty()) return usageError("no output given (-o NAME)");
  if (s.paths.empty()) return usageError("nothing to add: give files or folders");
  if (s.command == "sfx" && !s.module) return usageError("sfx needs --sfx MODULE");
  if (s.command == "create" && (s.module || s.texts || s.elevation))
    return usageError("--sfx, --texts and --elevation belong to the sfx command");
  if (s.commentUnicode && !s.comment) return usageError("--comment-unicode needs --comment FILE");
  if (s.writer.encryptComment && !s.comment) return usageError("--encrypt-comment needs --comment FILE");
  if ((s.writer.encryptHeaders || s.writer.encryptComment) && s.passwordFrom == PasswordFrom::kNone)
    s.passwordFrom = PasswordFrom::kTerminal;
  return kExitOk;
}

// Fills the writer's password from the chosen source and checks it.
WriterError takePassword(Settings& s) {
  std::string password;
  WriterError e;
  switch (s.passwordFrom) {
    case PasswordFrom::kNone: return {};
    case PasswordFrom::kCommandLine: password = s.passwordSource; break;
    case PasswordFrom::kFile: e = passwordFromFile(s.passwordSource, password); break;
    case PasswordFrom::kEnvironment: e = passwordFromEnvironment(s.passwordSource, password); break;
    case PasswordFrom::kTerminal: e = askPassword(password); break;
  }
  wipeString(s.passwordSource);
  if (!e) e = checkPassword(password);
  if (!e) s.writer.password = password;
  wipeString(password);
  return e;
}

// The first volume's name: the output itself, or name.part1.vok for a new-naming set.
std::string firstVolumeName(const Settings& s) {
  if (s.command == "sfx" || s.writer.volumeSize == 0 || !s.writer.newNaming) return s.output;
  return firstNewNamingVolume(s.output);
}

// Entries that are one of the files about to be written (an old archive inside a
// folder being added) are left out.
void dropOutputs(const std::vector<std::string>& outputs, std::vector<Entry>& entries,
                 std::vector<std::string>& warnings) {
  std::vector<std::pair<dev_t, ino_t>> ids;
  for (const std::string& name : outputs) {
    struct stat st {};
    if (stat(name.c_str(), &st) == 0) ids.emplace_back(st.st_dev, st.st_ino);
  }
  std::vector<Entry> kept;
  for (Entry& e : entries) {
    struct stat st {};
    const bool isOutput = !e.folder && !e.sourcePath.empty() && stat(e.sourcePath.c_str(), &st) == 0 &&
                          std::find(ids.begin(), ids.end(), std::make_pair(st.st_dev, st.st_ino)) != ids.end();
    if (isOutput)
      warnings.push_back("left out (it is an output of this run): " + e.sourcePath);
    else
      kept.push_back(std::move(e));
  }
  entries = std::move(kept);
}

// A translator's file becomes the override block; a file that already is one (it starts
// with the marker) is taken as it is. Values are converted to the code page the file
// names when the module is the Windows one (it starts with "MZ").
WriterError translatedTexts(const Bytes& module, Bytes& texts) {
  static const char kMarker[] = "***messages**";
  if (texts.size() >= 13 && std::equal(kMarker, kMarker + 13, texts.begin())) return {};
  TextsRequest request;
  request.source.assign(texts.begin(), texts.end());
  request.forWindows = module.size() >= 2 && module[0] == 'M' && module[1] == 'Z';
  WriterError e = compileTexts(request, texts);
  for (const std::string& w : request.warnings) fprintf(stderr, "vokpack: warning: %s\n", w.c_str());
  return e;
}

int run(Settings& s) {
  if (s.module) {
    Bytes module;
    if (s.elevation) s.module = moduleForElevation(*s.module, *s.elevation);
    if (WriterError e = readFile(*s.module, module)) return report(e);
    if (s.elevation)
      if (WriterError e = checkElevation(module, *s.elevation)) return report(e);
    std::optional<Bytes> texts;
    if (s.texts) {
      texts.emplace();
      if (WriterError e = readFile(*s.texts, *texts)) return report(e);
      if (WriterError e = translatedTexts(module, *texts)) return report(e);
    }
    if (WriterError e = installerPrefix(module, texts, s.writer.prefix)) return report(e);
  }
  const std::string first = firstVolumeName(s);
  std::vector<std::string> names;
  if (s.writer.volumeSize > 0)
    if (WriterError e = volumeNames(first, !s.writer.newNaming, 2, names)) return report(e);

  if (WriterError e = takePassword(s)) return report(e);
  ArchiveWriter writer(s.writer);
  wipeString(s.writer.password);
  if (s.comment) {
    Bytes text;
    if (WriterError e = readFile(*s.comment, text)) return report(e);
    Comment comment;
    comment.text.assign(text.begin(), text.end());
    comment.unicode = s.commentUnicode;
    comment.time = storedTimeOf(time(nullptr), 0);
    writer.setComment(comment);
  }
  std::vector<Entry> entries;
  std::vector<std::string> warnings;
  WriterError collected = collectEntries(s.paths, s.collect, entries, warnings);
  if (!collected) {
    uint64_t total = 0;
    for (const Entry& e : entries) total += e.size;
    const uint64_t estimate = s.writer.volumeSize ? std::min<uint64_t>(total / s.writer.volumeSize + 2, 100000) : 1;
    volumeNames(first, !s.writer.newNaming, unsigned(estimate), names);
    dropOutputs(names, entries, warnings);
  }
  for (const std::string& w : warnings) fprintf(stderr, "vokpack: warning: %s\n", w.c_str());
  if (collected) return report(collected);
  for (const Entry& e : entries) writer.add(e);

  FileVolumes target(first, !s.writer.newNaming, s.command == "sfx");
  if (WriterError e = writer.write(target)) return report(e);
  if (!s.quiet)
    printf("vokpack: wrote %s (%zu entries, %u volume%s)\n", first.c_str(), entries.size(), writer.volumeCount(),
           writer.volumeCount() == 1 ? "" : "s");
  return kExitOk;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && isReadbackCommand(argv[1])) return runReadbackCommand(argc, argv);
  Settings settings;
  if (int code = parse(argc, argv, settings)) return code;
  return run(settings);
}
