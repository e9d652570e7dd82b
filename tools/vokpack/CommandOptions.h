// The command line of vokpack create and sfx. One table describes every option (its
// names, whether it takes a value, what it sets and its help lines); the parser and the
// help text are both made from it, so they cannot disagree. Checks that involve more
// than one option run after parsing, in validate().
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ArchiveWriter.h"
#include "ModuleElevation.h"
#include "SourceTree.h"
#include "VersionInfo.h"

namespace vokpack {

constexpr int kExitOk = 0;
constexpr int kExitUsage = 1;
constexpr int kExitIo = 2;

struct SecurityOption {
  std::string pattern;  // archive names, "/" between parts, * and ?
  std::string file;     // a self-relative security descriptor
};

struct StreamOption {
  std::string entry;  // the archive name of one entry
  std::string name;   // the stream's name
  std::string file;   // its contents
};

enum class CommentForm { kByContents, kUnicode, kAnsi };

enum class PasswordFrom { kNone, kCommandLine, kFile, kEnvironment, kTerminal };

struct Settings {
  std::string command;  // "create" or "sfx"
  std::string output;
  std::optional<std::string> module;
  std::optional<std::string> texts;
  std::optional<Elevation> elevation;  // which module variant: the one given, or its admin twin
  std::optional<std::string> icon;         // an icon file for the installer
  std::optional<std::string> sidePicture;  // a BMP file for the dialogs' picture
  VersionInfo versionInfo;                 // --version-info fields, checked as they are read
  std::optional<std::string> comment;
  // How the comment file's bytes are stored: chosen by its contents (UTF-8 with non-ASCII
  // text as 16-bit characters, anything else as it is), or as the option says.
  CommentForm commentForm = CommentForm::kByContents;
  bool quiet = false;
  bool help = false;  // help was asked for: print it and stop, whatever else was given
  PasswordFrom passwordFrom = PasswordFrom::kNone;
  std::string passwordSource;  // the value, file or variable name given with the option
  WriterOptions writer;
  bool filterGiven = false;  // --filter was given; otherwise method 5 looks for x86 code
  CollectOptions collect;
  std::vector<std::string> paths;
  // --security PATTERN=FILE and --stream ENTRY:NAME=FILE, in the order given.
  std::vector<SecurityOption> security;
  std::vector<StreamOption> streams;
};

// Sets one option from its value (nullptr for options without one). Returns the usage
// message when the value is refused, an empty string otherwise. The value is writable so
// that a password can be blanked where it came from.
using ApplyOption = std::string (*)(Settings& s, char* value);

struct CommandOption {
  const char* longName;
  char shortLetter;     // 0: long name only
  const char* value;    // how help shows the value, with its separator (" N", "=WHEN"); nullptr: none
  const char* help;     // lines after the first start at the help column
  ApplyOption apply;
  const char* heading;  // printed before this option in the help; nullptr: none
};

extern const CommandOption kCommandOptions[];
extern const size_t kCommandOptionCount;

// Reads argv[1] (the command) and the options and paths after it into s. Returns kExitOk
// to go on (or, with s.help set, to print the help and stop) and kExitUsage after
// printing the message of a refused command line.
int parseCommandLine(int argc, char** argv, Settings& s);

// The checks between options, once all are read. Returns the usage message, or an
// empty string when the combination is sound.
std::string validate(const Settings& s);

// The help of every command: create and sfx from the option table, then reading.
void printHelp();

}  // namespace vokpack
