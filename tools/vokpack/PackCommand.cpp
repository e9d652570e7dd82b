// vokpack create and sfx: reads the module, texts and comment, collects the entries and
// hands them to the writer library.
#include "PackCommand.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <optional>

#include "Encryption.h"
#include "EntryExtras.h"
#include "InstallerGlue.h"
#include "ModuleElevation.h"
#include "ModuleIdentity.h"
#include "PasswordInput.h"
#include "ProgressLine.h"
#include "TextForms.h"
#include "TextsCompiler.h"
#include "TimeStamps.h"
#include "VolumeNaming.h"
#include "VolumeTarget.h"

namespace vokpack {
namespace {

// A build that compresses shows its progress on a terminal unless it is to be quiet.
WriterError writeShowingProgress(ArchiveWriter& writer, VolumeTarget& target, const Settings& s) {
  uint64_t total = 0;
  for (const Entry& e : writer.entries()) total += e.size;
  if (s.quiet || s.writer.level == 0 || total == 0 || !isatty(STDERR_FILENO)) return writer.write(target);
  Progress progress;
  writer.setProgress(&progress);
  ProgressLine line(progress, total, stderr);
  return writer.write(target);
}

int report(const WriterError& e) {
  fprintf(stderr, "vokpack: %s\n", e.message.c_str());
  return e.kind == WriterError::kUsage ? kExitUsage : kExitIo;
}

WriterError readFile(const std::string& name, Bytes& out) {
  FILE* in = fopen(name.c_str(), "rb");
  if (!in) return WriterError::io("cannot open " + name + ": " + strerror(errno));
  out.clear();
  uint8_t buffer[1 << 16];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, in)) > 0;) out.insert(out.end(), buffer, buffer + n);
  const bool failed = ferror(in) != 0;
  fclose(in);
  if (failed) return WriterError::io("cannot read " + name);
  return {};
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

// Descriptors and streams of the command line, on the collected entries.
WriterError attachExtras(const Settings& s, std::vector<Entry>& entries) {
  for (const SecurityOption& o : s.security) {
    Bytes descriptor;
    if (WriterError e = readDescriptor(o.file, descriptor)) return e;
    if (WriterError e = attachSecurity(entries, o.pattern, descriptor)) return e;
  }
  for (const StreamOption& o : s.streams) {
    NamedStream stream;
    if (WriterError e = streamNameOf(o.name, stream.name)) return e;
    struct stat st {};
    if (stat(o.file.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
      return WriterError::io("cannot read " + o.file + " (stream " + o.name + " of " + o.entry + ")");
    stream.size = uint64_t(st.st_size);
    stream.data = fileSource(o.file);
    if (WriterError e = attachStream(entries, o.entry, stream)) return e;
  }
  return {};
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
// names when the module is the Windows one (it starts with "MZ"). The language the file
// names, if any, is passed back for the version information.
WriterError translatedTexts(const Bytes& module, Bytes& texts, uint16_t& language) {
  static const char kMarker[] = "***messages**";
  if (texts.size() >= 13 && std::equal(kMarker, kMarker + 13, texts.begin())) return {};
  TextsRequest request;
  request.source.assign(texts.begin(), texts.end());
  request.forWindows = module.size() >= 2 && module[0] == 'M' && module[1] == 'Z';
  WriterError e = compileTexts(request, texts);
  for (const std::string& w : request.warnings) fprintf(stderr, "vokpack: warning: %s\n", w.c_str());
  if (request.language) language = request.language;
  return e;
}

// The icon, side picture and version information put into the copy of the module.
WriterError brandModule(const Settings& s, uint16_t language, Bytes& module, std::string& parts) {
  IdentityRequest request;
  request.version = s.versionInfo;
  request.language = language;
  if (s.icon) {
    request.iconName = *s.icon;
    request.icon.emplace();
    if (WriterError e = readFile(*s.icon, *request.icon)) return e;
  }
  if (s.sidePicture) {
    request.sidePictureName = *s.sidePicture;
    request.sidePicture.emplace();
    if (WriterError e = readFile(*s.sidePicture, *request.sidePicture)) return e;
  }
  if (!request.any()) return {};
  Bytes branded;
  IdentitySizes sizes;
  if (WriterError e = applyIdentity(module, request, branded, sizes)) return e;
  module = std::move(branded);
  const auto part = [&](const char* what, size_t size) {
    if (size) parts += std::string(parts.empty() ? "" : ", ") + what + " " + std::to_string(size) + " bytes";
  };
  part("the icon", sizes.icon);
  part("the side picture", sizes.sidePicture);
  part("the version information", sizes.version);
  return {};
}

// The module and the optional texts, joined into the bytes in front of the archive.
WriterError readInstallerPrefix(Settings& s) {
  Bytes module;
  if (s.elevation) s.module = moduleForElevation(*s.module, *s.elevation);
  if (WriterError e = readFile(*s.module, module)) return e;
  if (s.elevation)
    if (WriterError e = checkElevation(module, *s.elevation)) return e;
  std::optional<Bytes> texts;
  uint16_t language = kLanguageEnglishUs;
  if (s.texts) {
    texts.emplace();
    if (WriterError e = readFile(*s.texts, *texts)) return e;
    if (WriterError e = translatedTexts(module, *texts, language)) return e;
  }
  std::string parts;
  if (WriterError e = brandModule(s, language, module, parts)) return e;
  return installerPrefix(module, texts, s.writer.prefix, parts);
}

// Editors save scripts as UTF-8. Stored as bytes, such a script would be read in the
// installer's ANSI code page ("dÃ¼rfen"); as 16-bit characters every module reads it
// right. A file that is not UTF-8, or plain ASCII, is stored as it is, as before. The
// byte-order mark some editors write is no part of the script.
bool storeAsUnicode(CommentForm form, const std::string& text) {
  if (form != CommentForm::kByContents) return form == CommentForm::kUnicode;
  bool nonAscii = false;
  for (unsigned char c : text) nonAscii = nonAscii || c >= 0x80;
  return nonAscii && utf8ToUtf16(text).has_value();
}

WriterError addComment(const Settings& s, ArchiveWriter& writer) {
  Bytes text;
  if (WriterError e = readFile(*s.comment, text)) return e;
  Comment comment;
  comment.text.assign(text.begin(), text.end());
  comment.unicode = storeAsUnicode(s.commentForm, comment.text);
  if (comment.unicode && comment.text.compare(0, 3, "\xEF\xBB\xBF") == 0) comment.text.erase(0, 3);
  comment.time = storedTimeOf(time(nullptr), 0);
  writer.setComment(comment);
  return {};
}

// The entries of the paths given, without the outputs of this run; the warnings of the
// walk are printed whether or not it succeeded.
WriterError collect(const Settings& s, const std::string& first, std::vector<Entry>& entries) {
  std::vector<std::string> warnings;
  WriterError collected = collectEntries(s.paths, s.collect, entries, warnings);
  if (!collected) {
    uint64_t total = 0;
    for (const Entry& e : entries) total += e.size;
    const uint64_t estimate = s.writer.volumeSize ? std::min<uint64_t>(total / s.writer.volumeSize + 2, 100000) : 1;
    std::vector<std::string> names;
    volumeNames(first, !s.writer.newNaming, unsigned(estimate), names);
    dropOutputs(names, entries, warnings);
  }
  for (const std::string& w : warnings) fprintf(stderr, "vokpack: warning: %s\n", w.c_str());
  return collected;
}

}  // namespace

int runPackCommand(Settings& s) {
  if (s.module)
    if (WriterError e = readInstallerPrefix(s)) return report(e);
  const std::string first = firstVolumeName(s);
  // A volume name that cannot be counted up is refused before a password is asked.
  std::vector<std::string> names;
  if (s.writer.volumeSize > 0)
    if (WriterError e = volumeNames(first, !s.writer.newNaming, 2, names)) return report(e);

  if (WriterError e = takePassword(s)) return report(e);
  ArchiveWriter writer(s.writer);
  wipeString(s.writer.password);
  if (s.comment)
    if (WriterError e = addComment(s, writer)) return report(e);
  std::vector<Entry> entries;
  if (WriterError e = collect(s, first, entries)) return report(e);
  if (WriterError e = attachExtras(s, entries)) return report(e);
  for (const Entry& e : entries) writer.add(e);

  FileVolumes target(first, !s.writer.newNaming, s.command == "sfx");
  if (WriterError e = writeShowingProgress(writer, target, s)) return report(e);
  if (!s.quiet)
    printf("vokpack: wrote %s (%zu entries, %u volume%s)\n", first.c_str(), entries.size(), writer.volumeCount(),
           writer.volumeCount() == 1 ? "" : "s");
  return kExitOk;
}

}  // namespace vokpack
