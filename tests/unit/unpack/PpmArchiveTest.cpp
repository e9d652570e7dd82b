// Archives with PPM data through the real extraction pass: the writer chooses PPM for text
// at its best level, solid sets mix LZ and PPM files, and a skipped file of a solid set
// still feeds the model for the next one.
#include <gtest/gtest.h>

#include <filesystem>

#include "ArchiveWriter.h"
#include "PpmTestStream.h"
#include "VolumeTarget.h"
#include "base/ExitStatus.h"
#include "platform/Platform.h"
#include "run/Entry.h"
#include "support/ArchiveRoundTrip.h"
#include "support/ScriptedUi.h"
#include "support/TempFolder.h"

using namespace vokpack;

namespace {

using Files = NamedFiles;


Bytes joined(const Bytes& a, const Bytes& b) {
  Bytes all = a;
  all.insert(all.end(), b.begin(), b.end());
  return all;
}

TEST(PpmArchive, SolidAndPlainArchivesMixingLzAndPpmFilesExtract) {
  const Bytes text = ppmtest::textSample(150000, 1);
  Bytes escapes = ppmtest::textSample(40000, 2);
  for (size_t i = 0; i < escapes.size(); i += 9) escapes[i] = 2;  // the default escape byte
  const Files files = {
      {"readme.txt", text},
      {"table.bin", ppmtest::binarySample(90000, 3)},
      {"mixed.dat", joined(ppmtest::binarySample(100000, 4), ppmtest::textSample(140000, 5))},
      {"escapes.txt", escapes},
      {"empty.txt", {}},
      {"again.txt", joined(text, ppmtest::textSample(30000, 6))},
      {"noise.bin", ppmtest::randomSample(50000, 7)},
  };
  for (bool solid : {true, false}) {
    ScriptedUi ui;
    TempFolder dir;
    WriterOptions options;
    options.level = 5;
    options.solid = solid;
    options.ppmOptions.order = 8;
    options.ppmOptions.memoryMb = 2;
    EXPECT_EQ(writeAndExtract(dir, files, options), 0) << (solid ? "solid" : "plain");
    for (const auto& f : files)
      EXPECT_TRUE(dir.readFile("out/" + f.first) == asString(f.second)) << f.first << (solid ? " solid" : "");
  }
}

TEST(PpmArchive, WholeFilePpmAtAnyLevelAndEveryHeaderOrder) {
  const Files files = {{"a.txt", ppmtest::textSample(80000, 10)}, {"b.bin", ppmtest::allByteValues(30)}};
  for (int order : {2, 16, 64}) {
    ScriptedUi ui;
    TempFolder dir;
    WriterOptions options;
    options.level = 1;
    options.solid = true;
    options.ppm = PpmUse::kAlways;
    options.ppmOptions.order = order;
    options.ppmOptions.memoryMb = 1;
    EXPECT_EQ(writeAndExtract(dir, files, options), 0) << order;
    for (const auto& f : files) EXPECT_TRUE(dir.readFile("out/" + f.first) == asString(f.second)) << order;
  }
}

TEST(PpmArchive, SkippedFileOfASolidSetStillFeedsTheModel) {
  const Bytes first = ppmtest::textSample(60000, 20);
  const Bytes second = ppmtest::textSample(60000, 21);
  expectSkippedSolidPredecessorStillDecoded(first, second, 5);
}

TEST(PpmArchive, BestLevelCodesTextSmallerThanLz) {
  const Bytes text = ppmtest::textSample(400000, 30);
  StreamCompressor lzOnly(5, PpmUse::kNever, PpmOptions());
  StreamCompressor chosen(5, PpmUse::kAuto, PpmOptions());
  const size_t lzSize = lzOnly.encode(text.data(), text.size(), false).size();
  const size_t ppmSize = chosen.encode(text.data(), text.size(), false).size();
  EXPECT_EQ(chosen.ppmParts(), 1);
  EXPECT_EQ(chosen.lzParts(), 0);
  EXPECT_LT(ppmSize, lzSize * 9 / 10);
}

// Files longer than a block go LZ or PPM block by block, as a trial at each block's
// start chooses; neighbours of one kind form one part. Text, then programs-like noise that
// repeats (LZ's strength), then text again, in blocks of 256 KB: PPM, LZ, PPM. The stream
// is the same with a spare processor judging blocks, and the archive the same for 1, 2 and
// 3 jobs; it extracts bit for bit, also when filter definitions fall in PPM blocks (escape 3)
// and LZ blocks (symbol 257) of one file, and in a solid set, where the model a text file
// before built goes on in the PPM blocks after an LZ one.
TEST(PpmArchive, LargeFilesGoLzOrPpmBlockByBlock) {
  constexpr size_t kBlock = 256 * 1024;
  Bytes code = ppmtest::randomSample(300000, 41);
  code.insert(code.end(), code.begin(), code.end());
  const Bytes mixed = joined(joined(ppmtest::textSample(600000, 40), code), ppmtest::textSample(400000, 42));
  Bytes streams[2];
  for (bool spare : {false, true}) {
    StreamCompressor compressor(5, PpmUse::kAuto, PpmOptions());
    compressor.setChooseKinds(true);
    compressor.setSpareThread(spare);
    compressor.setKindBlock(kBlock);
    streams[spare] = compressor.encode(mixed.data(), mixed.size(), false);
    EXPECT_EQ(compressor.ppmParts(), 2) << spare;
    EXPECT_EQ(compressor.lzParts(), 1) << spare;
  }
  EXPECT_TRUE(streams[0] == streams[1]);
  const Files files = {{"notes.txt", ppmtest::textSample(50000, 43)}, {"mixed.dat", mixed}};
  struct Case {
    FilterOptions::Kind filter;
    bool solid;
  };
  for (const Case& c : {Case{FilterOptions::Kind::None, false}, Case{FilterOptions::Kind::X86, false},
                        Case{FilterOptions::Kind::None, true}}) {
    std::string first;
    for (unsigned jobs : {1u, 2u, 3u}) {
      ScriptedUi ui;
      TempFolder dir;
      WriterOptions options;
      options.level = 5;
      options.jobs = jobs;
      options.kindBlock = kBlock;
      options.filters.kind = c.filter;
      options.solid = c.solid;
      EXPECT_EQ(writeAndExtract(dir, files, options), 0) << jobs;
      expectExtracted(dir, files);
      const std::string archive = dir.readFile("test.vok");
      if (jobs == 1)
        first = archive;
      else
        EXPECT_TRUE(archive == first) << jobs << " jobs" << (c.solid ? ", solid" : "");
    }
  }
}

}  // namespace
