// Archive round trips through the writer library and RunExtraction.
#include "support/ArchiveRoundTrip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "VolumeTarget.h"
#include "base/ExitStatus.h"
#include "platform/Platform.h"
#include "run/Entry.h"
#include "support/ScriptedUi.h"
#include "support/TestTimes.h"

using namespace vokpack;

TimeValue fixedTime() {
  return timeValueOf(2024, 3, 9, 12, 30, 10);
}

std::string asString(const Bytes& b) { return std::string(b.begin(), b.end()); }

std::string writeArchive(const TempFolder& dir, const NamedFiles& files, const WriterOptions& options,
                         unsigned* volumes) {
  ArchiveWriter writer(options);
  for (const auto& f : files) writer.add(memoryFile(f.first, f.second, fixedTime()));
  const std::string first = dir.name(options.volumeSize && options.newNaming ? "set.part1.vok" : "test.vok");
  FileVolumes target(first, !options.newNaming);
  const WriterError e = writer.write(target);
  EXPECT_FALSE(e) << e.message;
  if (volumes != nullptr) *volumes = writer.volumeCount();
  return first;
}

std::string writeRawArchive(const TempFolder& dir, const std::vector<Bytes>& blocks, uint16_t mainFlags) {
  MainBlock main;
  main.flags = mainFlags;
  Bytes archive = signatureBytes();
  putBytes(archive, buildMainBlock(main));
  for (const Bytes& b : blocks) putBytes(archive, b);
  putBytes(archive, buildEndBlock({}));
  dir.writeFile("raw.vok", asString(archive));
  return dir.name("raw.vok");
}

int extractInto(const TempFolder& dir, const std::string& archive) {
  std::filesystem::create_directories(dir.name("out"));
  FolderGuard inOut(dir.name("out"));
  if (!inOut.ok()) {
    ADD_FAILURE() << "cannot enter " << dir.name("out");
    return -1;
  }
  RunExtraction(archive.c_str());
  return ExitStatus().code;
}

int writeAndExtract(const TempFolder& dir, const NamedFiles& files, const WriterOptions& options) {
  return extractInto(dir, writeArchive(dir, files, options));
}

std::vector<std::string> namesIn(const TempFolder& dir) {
  std::vector<std::string> names;
  const std::filesystem::path root = dir.name("out");
  for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
    std::string name = e.path().lexically_relative(root).generic_string();
    if (e.is_directory()) name += "/";
    names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

void expectExtracted(const TempFolder& dir, const NamedFiles& files) {
  for (const auto& f : files) EXPECT_TRUE(dir.readFile("out/" + f.first) == asString(f.second)) << f.first;
}

void expectSkippedSolidPredecessorStillDecoded(const Bytes& first, const Bytes& second, int level) {
  const NamedFiles files = {{"a.txt", first}, {"b.txt", second}};
  ScriptedUi ui;
  ui.replaceChoices.push_back(kReplaceNo);
  TempFolder dir;
  std::filesystem::create_directories(dir.name("out"));
  dir.writeFile("out/a.txt", "keep me");
  WriterOptions options;
  options.level = level;
  options.solid = true;
  EXPECT_EQ(writeAndExtract(dir, files, options), 0);
  EXPECT_EQ(dir.readFile("out/a.txt"), "keep me");
  EXPECT_TRUE(dir.readFile("out/b.txt") == asString(second));
}
