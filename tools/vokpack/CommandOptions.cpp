// The option table of vokpack create and sfx, the parser and the help made from it.
#include "CommandOptions.h"

#include <errno.h>
#include <getopt.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "FilterPlanner.h"
#include "PpmEncoder.h"
#include "ReadbackCommands.h"

namespace vokpack {
namespace {

// Option names and values fill the help's first columns; their descriptions start here.
constexpr size_t kHelpColumn = 27;
// getopt_long's value for an option without a short letter: this plus its table index.
constexpr int kLongOnlyBase = 256;

const char kHelpIntro[] =
    "Usage:\n"
    "  vokpack create [options] -o OUT.vok PATH...\n"
    "  vokpack sfx --sfx MODULE [--texts FILE] [--elevation user|admin] [options] -o SETUP PATH...\n"
    "  vokpack list|test|extract ... ARCHIVE   (see Reading archives below)\n"
    "  vokpack @FILE ...   arguments from FILE: one argument (or option and value) a\n"
    "                      line, \"double quotes\" around blanks, # starts a comment\n"
    "\n"
    "Makes an archive (create) or an installer (sfx: the module, an optional block of\n"
    "replacement texts and the archive in one file) from files and folders. Folders are\n"
    "added with their contents; a PATH is stored under its last name part, and PATH/.\n"
    "stores a folder's contents without the folder itself.\n";

const char kHelpClosing[] =
    "\n"
    "Reproducible output: the same files, options and file times give the same bytes,\n"
    "wherever and whenever vokpack runs. Folders are stored in name order (byte order\n"
    "of the names), after the paths given, in the order given. With SOURCE_DATE_EPOCH\n"
    "set (seconds since 1970), times later than it are stored as that time, the\n"
    "comment's time included. Times are stored as local times: build with the same TZ\n"
    "(TZ=UTC) on every machine. Encrypted output needs --salt-seed as well.\n"
    "\n"
    "Exit codes of create and sfx: 0 done, 1 usage error, 2 input/output error.\n";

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

std::string choosePassword(Settings& s, PasswordFrom from, const char* value) {
  if (s.passwordFrom != PasswordFrom::kNone) return "give the password one way only";
  s.passwordFrom = from;
  s.passwordSource = value ? value : "";
  return {};
}

std::string setOutput(Settings& s, char* v) { s.output = v; return {}; }
std::string setModule(Settings& s, char* v) { s.module = v; return {}; }
std::string setTexts(Settings& s, char* v) { s.texts = v; return {}; }
std::string setIcon(Settings& s, char* v) { s.icon = v; return {}; }
std::string setSidePicture(Settings& s, char* v) { s.sidePicture = v; return {}; }
std::string addVersionInfo(Settings& s, char* v) { return addVersionField(v, s.versionInfo).message; }

std::string setElevation(Settings& s, char* v) {
  const std::string arg = v;
  if (arg != "user" && arg != "admin") return "--elevation takes user or admin, not " + arg;
  s.elevation = arg == "admin" ? Elevation::kAdmin : Elevation::kUser;
  return {};
}
std::string setSolid(Settings& s, char*) { s.writer.solid = true; return {}; }
std::string setNewNaming(Settings& s, char*) { s.writer.newNaming = true; return {}; }
std::string setOldNaming(Settings& s, char*) { s.writer.newNaming = false; return {}; }
std::string setComment(Settings& s, char* v) { s.comment = v; return {}; }
std::string setCommentForm(Settings& s, CommentForm form) {
  if (s.commentForm != CommentForm::kByContents && s.commentForm != form)
    return "give only one of --comment-unicode and --comment-ansi";
  s.commentForm = form;
  return {};
}
std::string setCommentUnicode(Settings& s, char*) { return setCommentForm(s, CommentForm::kUnicode); }
std::string setCommentAnsi(Settings& s, char*) { return setCommentForm(s, CommentForm::kAnsi); }
std::string addExclude(Settings& s, char* v) { s.collect.excludes.push_back(v); return {}; }
// PATTERN=FILE: the pattern ends at the first "=", so it cannot hold one; the file may.
std::string addSecurity(Settings& s, char* v) {
  const std::string arg = v;
  const size_t eq = arg.find('=');
  if (eq == std::string::npos || eq == 0 || eq + 1 == arg.size())
    return "--security takes PATTERN=FILE, not " + arg;
  s.security.push_back({arg.substr(0, eq), arg.substr(eq + 1)});
  return {};
}

// ENTRY:NAME=FILE: the name is what lies between the last ":" before the first "=" and
// that "=".
std::string addStream(Settings& s, char* v) {
  const std::string arg = v;
  const size_t eq = arg.find('=');
  const size_t colon = eq == std::string::npos ? std::string::npos : arg.rfind(':', eq);
  if (colon == std::string::npos || colon == 0 || colon + 1 == eq || eq + 1 == arg.size())
    return "--stream takes ENTRY:NAME=FILE, not " + arg;
  s.streams.push_back({arg.substr(0, colon), arg.substr(colon + 1, eq - colon - 1), arg.substr(eq + 1)});
  return {};
}

std::string setEncryptHeaders(Settings& s, char*) { s.writer.encryptHeaders = true; return {}; }
std::string setEncryptComment(Settings& s, char*) { s.writer.encryptComment = true; return {}; }
std::string setQuiet(Settings& s, char*) { s.quiet = true; return {}; }
std::string setHelp(Settings& s, char*) { s.help = true; return {}; }

std::string setMethod(Settings& s, char* v) {
  const std::string arg = v;
  if (arg.size() != 1 || arg[0] < '0' || arg[0] > '5') return "--method takes 0 to 5, not " + arg;
  s.writer.level = arg[0] - '0';
  return {};
}

std::string setJobs(Settings& s, char* v) {
  const std::string arg = v;
  const int jobs = atoi(arg.c_str());
  if (jobs < 1 || jobs > 256 || arg.find_first_not_of("0123456789") != std::string::npos)
    return "--jobs takes 1 to 256, not " + arg;
  s.writer.jobs = unsigned(jobs);
  return {};
}

std::string setPpm(Settings& s, char* v) {
  const std::string arg = v;
  if (arg == "auto") s.writer.ppm = PpmUse::kAuto;
  else if (arg == "always") s.writer.ppm = PpmUse::kAlways;
  else if (arg == "never") s.writer.ppm = PpmUse::kNever;
  else return "--ppm takes auto, always or never, not " + arg;
  return {};
}

std::string setPpmOrder(Settings& s, char* v) {
  const int order = atoi(v);
  if (order < 2 || order > 64 || PpmEncoder::representableOrder(order) != order)
    return std::string("--ppm-order takes 2 to 16, 19, 22, ..., 64, not ") + v;
  s.writer.ppmOptions.order = order;
  return {};
}

std::string setPpmMemory(Settings& s, char* v) {
  const int mb = atoi(v);
  if (mb < 1 || mb > 256) return std::string("--ppm-memory takes 1 to 256, not ") + v;
  s.writer.ppmOptions.memoryMb = mb;
  return {};
}

std::string setFilter(Settings& s, char* v) {
  if (!parseFilterOption(v, s.writer.filters)) return std::string("bad filter: ") + v;
  s.filterGiven = true;
  return {};
}

std::string setVolumeSize(Settings& s, char* v) {
  if (!parseSize(v, s.writer.volumeSize)) return std::string("bad volume size: ") + v;
  return {};
}

std::string setUnicode(Settings& s, char* v) {
  const std::string arg = v;
  if (arg == "utf8") s.writer.unicodeForm = NameForm::kUtf8;
  else if (arg == "compressed") s.writer.unicodeForm = NameForm::kCompressed;
  else return "--unicode takes utf8 or compressed, not " + arg;
  return {};
}

std::string setTimes(Settings& s, char* v) {
  const std::string arg = v;
  if (arg != "m" && arg != "mc" && arg != "mca") return "--times takes m, mc or mca, not " + arg;
  s.writer.storeCreated = arg.size() >= 2;
  s.writer.storeAccessed = arg.size() == 3;
  return {};
}

std::string setAskPassword(Settings& s, char*) { return choosePassword(s, PasswordFrom::kTerminal, nullptr); }
std::string setPasswordFile(Settings& s, char* v) { return choosePassword(s, PasswordFrom::kFile, v); }
std::string setPasswordEnv(Settings& s, char* v) { return choosePassword(s, PasswordFrom::kEnvironment, v); }

std::string setPassword(Settings& s, char* v) {
  std::string refused = choosePassword(s, PasswordFrom::kCommandLine, v);
  if (!refused.empty()) return refused;
  // Blank it in the process's own argument list; whoever listed the processes before
  // this point may have seen it, hence the warning.
  memset(v, '*', strlen(v));
  fprintf(stderr,
          "vokpack: warning: a password on the command line can be seen by other users of this "
          "system; prefer --password-file, --password-env or --ask-password\n");
  return {};
}

std::string setFormatVersion(Settings& s, char* v) {
  const std::string arg = v;
  if (arg != "29" && arg != "36") return "--format-version takes 29 or 36, not " + arg;
  s.writer.needVersion = uint8_t(atoi(v));
  return {};
}

std::string setSaltSeed(Settings& s, char* v) {
  if (!*v) return "--salt-seed needs a non-empty seed";
  s.writer.saltSeed = v;
  return {};
}

int usageError(const std::string& message) {
  fprintf(stderr, "vokpack: %s\nTry 'vokpack --help'.\n", message.c_str());
  return kExitUsage;
}

// getopt_long's view of the table.
struct GetoptTable {
  std::vector<option> longOptions;
  std::string shortOptions = ":";  // leading ':' reports a missing value as ':'
};

GetoptTable getoptTableOf(const CommandOption* table, size_t count) {
  GetoptTable t;
  for (size_t i = 0; i < count; ++i) {
    const CommandOption& o = table[i];
    const int val = o.shortLetter ? o.shortLetter : kLongOnlyBase + int(i);
    t.longOptions.push_back({o.longName, o.value ? required_argument : no_argument, nullptr, val});
    if (o.shortLetter) {
      t.shortOptions += o.shortLetter;
      if (o.value) t.shortOptions += ':';
    }
  }
  t.longOptions.push_back({nullptr, 0, nullptr, 0});
  return t;
}

const CommandOption* findOption(int c) {
  if (c >= kLongOnlyBase && size_t(c - kLongOnlyBase) < kCommandOptionCount) return &kCommandOptions[c - kLongOnlyBase];
  for (size_t i = 0; i < kCommandOptionCount; ++i)
    if (kCommandOptions[i].shortLetter && kCommandOptions[i].shortLetter == c) return &kCommandOptions[i];
  return nullptr;
}

// An encrypted header or comment needs a password: asked on the terminal unless given.
void implyPassword(Settings& s) {
  if ((s.writer.encryptHeaders || s.writer.encryptComment) && s.passwordFrom == PasswordFrom::kNone)
    s.passwordFrom = PasswordFrom::kTerminal;
}

// The options' first column: "  -o, --output NAME", padded to the help column.
std::string optionColumn(const CommandOption& o) {
  std::string text = o.shortLetter ? std::string("  -") + o.shortLetter + ", --" : std::string("      --");
  text += o.longName;
  if (o.value) text += o.value;
  // A name and value that reach the description column get a line of their own.
  if (text.size() >= kHelpColumn) return text + "\n" + std::string(kHelpColumn, ' ');
  text.append(kHelpColumn - text.size(), ' ');
  return text;
}

void printOptionHelp(const CommandOption& o) {
  if (o.heading) printf("\n%s\n", o.heading);
  fputs(optionColumn(o).c_str(), stdout);
  for (const char* line = o.help; *line;) {
    const char* end = strchr(line, '\n');
    const size_t length = end ? size_t(end - line) : strlen(line);
    printf("%.*s\n", int(length), line);
    if (!end) break;
    line = end + 1;
    printf("%*s", int(kHelpColumn), "");
  }
}

}  // namespace

// In the order of the help.
const CommandOption kCommandOptions[] = {
    {"output", 'o', " NAME", "the archive or installer to write (required)", setOutput, "Options:"},
    {"sfx", 0, " MODULE", "the self-extracting module (sfx only)", setModule, nullptr},
    {"elevation", 0, " LEVEL",
     "Windows installers: user (the rights of whoever starts it,\n"
     "vok-sfx.exe) or admin (asks for administrator rights,\n"
     "vok-sfx-admin.exe, taken from beside --sfx's module)",
     setElevation, nullptr},
    {"texts", 0, " FILE",
     "translated texts placed between module and archive (sfx\n"
     "only); the file format is described in the README",
     setTexts, nullptr},
    {"icon", 0, " FILE",
     "Windows installers: the program icon, from an icon file\n"
     "(.ico; every image it holds, PNG-compressed ones too)",
     setIcon, nullptr},
    {"side-picture", 0, " FILE",
     "Windows installers: the picture beside the start and\n"
     "licence dialogs, a BMP file of 91 x 302 pixels",
     setSidePicture, nullptr},
    {"version-info", 0, " KEY=VALUE",
     "Windows installers: a version field (FileVersion,\n"
     "ProductVersion, CompanyName, ProductName, FileDescription,\n"
     "LegalCopyright, OriginalFilename, InternalName, ...); the\n"
     "two versions are dotted numbers (1.4.2); repeatable",
     addVersionInfo, nullptr},
    {"method", 'm', " N", "0 stores file data (default); 1 (fastest) to 5 (best)\ncompress it", setMethod, nullptr},
    {"ppm", 0, "=WHEN",
     "PPM blocks for text-like data: auto (at method 5, the\n"
     "default), always (whole files, any method) or never",
     setPpm, nullptr},
    {"ppm-order", 0, " N", "PPM model order, 2 to 64 (default 22; above 16 in steps of 3)", setPpmOrder, nullptr},
    {"ppm-memory", 0, " MB",
     "PPM model memory, 1 to 256 MB (default: four times the data,\n"
     "16 to 128 MB; the installer needs as much to unpack)",
     setPpmMemory, nullptr},
    {"filter", 0, " KIND",
     "transform data before compression: auto (x86 code found by\n"
     "its headers or calls), x86, x86e8, ia64, delta:CHANNELS,\n"
     "rgb:ROWBYTES[:POS], audio:CHANNELS, capitals, none (default;\n"
     "auto at method 5); x86, x86e8 and delta take :vm for our own\n"
     "filter program",
     setFilter, nullptr},
    {"solid", 0, nullptr,
     "mark the archive solid (compressed files then share one\n"
     "stream: the window and tables carry over)",
     setSolid, nullptr},
    {"volume-size", 0, " N",
     "split into volumes of at most N bytes; suffixes k, m, g\n"
     "multiply by 1024, 1024^2, 1024^3",
     setVolumeSize, nullptr},
    {"new-naming", 0, nullptr, "volumes named name.part1.vok, name.part2.vok, ... (default)", setNewNaming, nullptr},
    {"old-naming", 0, nullptr, "volumes named name.vok, name.v00, name.v01, ...", setOldNaming, nullptr},
    {"unicode", 0, "=FORM", "non-ASCII names as utf8 (default) or compressed", setUnicode, nullptr},
    {"times", 0, "=SET",
     "times to store: m (modification, default), mc (and\n"
     "creation), mca (and last access)",
     setTimes, nullptr},
    {"comment", 0, " FILE",
     "store FILE as the archive comment (the installer script),\n"
     "compressed like the files when --method is 1 to 5",
     setComment, nullptr},
    {"comment-unicode", 0, nullptr,
     "store the comment (UTF-8 in FILE) as 16-bit characters; the\n"
     "default for a FILE of UTF-8 with non-ASCII text",
     setCommentUnicode, nullptr},
    {"comment-ansi", 0, nullptr,
     "store the comment's bytes as they are: FILE is written in\n"
     "the ANSI code page of the systems the installer is for",
     setCommentAnsi, nullptr},
    {"exclude", 0, " PATTERN", "leave out names matching PATTERN (* and ?); repeatable", addExclude, nullptr},
    {"security", 0, " PATTERN=FILE",
     "give the entries whose archive names match PATTERN (* and\n"
     "?, \"/\" between parts) the security descriptor in FILE (the\n"
     "self-relative form that GetFileSecurity returns); the\n"
     "installer puts it on the files and folders it creates, on\n"
     "Windows NT and later; a later match wins; repeatable",
     addSecurity, nullptr},
    {"stream", 0, " ENTRY:NAME=FILE",
     "store FILE as the named stream NAME of the entry ENTRY\n"
     "(written as ENTRY:NAME:$DATA beside its data on Windows\n"
     "NT and later; passed over elsewhere); repeatable",
     addStream, nullptr},
    {"ask-password", 0, nullptr, "encrypt file data; ask for the password on the terminal", setAskPassword,
     "Encryption (AES-128; each file and each encrypted header gets its own random salt):"},
    {"password-file", 0, " FILE", "encrypt file data with the first line of FILE", setPasswordFile, nullptr},
    {"password-env", 0, " NAME", "encrypt file data with the value of variable NAME", setPasswordEnv, nullptr},
    {"password", 0, " VALUE",
     "the same with the password itself (other users of the\n"
     "system can see command lines: prefer the ways above)",
     setPassword, nullptr},
    {"encrypt-headers", 0, nullptr,
     "encrypt the headers too, so that names cannot be listed\n"
     "without the password (asks for one if none is given)",
     setEncryptHeaders, nullptr},
    {"encrypt-comment", 0, nullptr,
     "encrypt the comment too (the installer cannot show it\n"
     "before the password is known)",
     setEncryptComment, nullptr},
    {"format-version", 0, " N",
     "29 (default) or 36: the version written into entries and\n"
     "encrypted headers; it selects the key derivation",
     setFormatVersion, nullptr},
    {"salt-seed", 0, " SEED",
     "derive the salts from SEED instead of the random source,\n"
     "for reproducible encrypted output; the same seed and\n"
     "password give the same keys, so use one seed per release",
     setSaltSeed, nullptr},
    {"jobs", 'j', " N",
     "compress on up to N processors (default: all): files\n"
     "side by side, one file's LZ and PPM trials at once, or\n"
     "the segments of a long LZ stream; the archive is the\n"
     "same for any N",
     setJobs, nullptr},
    {"quiet", 'q', nullptr, "no progress (shown on a terminal when compressing)\nand no summary line", setQuiet,
     nullptr},
    {"help", 'h', nullptr, "this text", setHelp, nullptr},
};
const size_t kCommandOptionCount = sizeof kCommandOptions / sizeof kCommandOptions[0];

int parseCommandLine(int argc, char** argv, Settings& s) {
  if (argc < 2) return usageError("no command given");
  s.command = argv[1];
  if (s.command == "-h" || s.command == "--help" || s.command == "help") {
    s.help = true;
    return kExitOk;
  }
  if (s.command != "create" && s.command != "sfx") return usageError("unknown command: " + s.command);
  const GetoptTable table = getoptTableOf(kCommandOptions, kCommandOptionCount);
  optind = 2;
  opterr = 0;
  for (int c; (c = getopt_long(argc, argv, table.shortOptions.c_str(), table.longOptions.data(), nullptr)) != -1;) {
    if (c == ':') return usageError(std::string("option needs a value: ") + argv[optind - 1]);
    const CommandOption* found = findOption(c);
    if (!found) return usageError(std::string("unknown option: ") + argv[optind - 1]);
    const std::string refused = found->apply(s, optarg);
    if (!refused.empty()) return usageError(refused);
    if (s.help) return kExitOk;  // help ends the parse, as it does the run
  }
  for (int i = optind; i < argc; ++i) s.paths.push_back(argv[i]);
  const std::string refused = validate(s);
  if (!refused.empty()) return usageError(refused);
  implyPassword(s);
  // The best method looks for x86 code unless told otherwise: on a tar of programs the
  // filtered stream is about 6% smaller and no slower to make.
  if (!s.filterGiven && s.writer.level >= 5) s.writer.filters.kind = FilterOptions::Kind::Auto;
  return kExitOk;
}

std::string validate(const Settings& s) {
  if (s.output.empty()) return "no output given (-o NAME)";
  if (s.paths.empty()) return "nothing to add: give files or folders";
  if (s.command == "sfx" && !s.module) return "sfx needs --sfx MODULE";
  if (s.command == "create" && (s.module || s.texts || s.elevation))
    return "--sfx, --texts and --elevation belong to the sfx command";
  if (s.command == "create" && (s.icon || s.sidePicture || !s.versionInfo.empty()))
    return "--icon, --side-picture and --version-info belong to the sfx command";
  if (s.commentForm == CommentForm::kUnicode && !s.comment) return "--comment-unicode needs --comment FILE";
  if (s.commentForm == CommentForm::kAnsi && !s.comment) return "--comment-ansi needs --comment FILE";
  if (s.writer.encryptComment && !s.comment) return "--encrypt-comment needs --comment FILE";
  return {};
}

void printHelp() {
  fputs(kHelpIntro, stdout);
  for (size_t i = 0; i < kCommandOptionCount; ++i) printOptionHelp(kCommandOptions[i]);
  fputs(kHelpClosing, stdout);
  fputs(kReadbackHelp, stdout);
}

}  // namespace vokpack
