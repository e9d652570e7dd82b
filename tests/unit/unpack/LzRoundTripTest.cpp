// Round trips: the writer's compressor makes archives (or bare streams), the module's
// decoder takes them back, for every level, kind of data, table form and solid layout.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "ArchiveWriter.h"
#include "LzEncoder.h"
#include "LzTestStreams.h"
#include "VolumeTarget.h"
#include "base/ExitStatus.h"
#include "platform/Platform.h"
#include "run/Entry.h"
#include "support/ArchiveRoundTrip.h"
#include "support/ScriptedUi.h"
#include "support/TempFolder.h"
#include "support/TestBytes.h"

using namespace vokpack;
using lztest::Harness;

namespace {

// Word salad with a skewed vocabulary: compresses like prose.
Bytes text(size_t size, unsigned seed) {
  static const char* words[] = {"the", "window", "decoder", "of", "a", "table", "block", "and", "match",
                                "distance", "length", "stream", "file", "archive", "solid", "to", "in",
                                "is", "literal", "code", "with", "bits", "for", "that", "each"};
  std::mt19937 rng(seed);
  std::string s;
  while (s.size() < size) {
    const unsigned r = rng() % 1000;
    s += words[(r * r / 1000) * 25 / 1000];
    s += (rng() % 13 == 0) ? ".\n" : " ";
  }
  s.resize(size);
  return Bytes(s.begin(), s.end());
}

// Fixed-size records with small counters and repeated fields, like tables in a binary.
Bytes records(size_t count, unsigned seed) {
  std::mt19937 rng(seed);
  Bytes b;
  for (size_t i = 0; i < count; i++) {
    const uint32_t fields[4] = {uint32_t(i * 48), 0x8000u | uint32_t(rng() % 64), uint32_t(rng() % 3), 0x1234};
    for (uint32_t f : fields)
      for (int k = 0; k < 4; k++) b.push_back(uint8_t(f >> (8 * k)));
  }
  return b;
}

Bytes repetitive(size_t size, size_t period) {
  Bytes b(size);
  for (size_t i = 0; i < size; i++) b[i] = uint8_t("abcdefghijklmnopq"[i % period]);
  return b;
}


}  // namespace

TEST(LzRoundTrip, EveryLevelExtractsEveryKindOfData) {
  const std::vector<std::pair<std::string, Bytes>> files = {
      {"text.txt", text(300000, 1)},          {"records.bin", records(20000, 2)},
      {"random.bin", randomBytes(70000, 3)},  {"same.bin", Bytes(200000, 0x5A)},
      {"period7.bin", repetitive(100000, 7)}, {"empty.txt", Bytes()},
      {"one.txt", Bytes{'x'}},
  };
  for (int level = 1; level <= 5; level++) {
    for (bool solid : {false, true}) {
      ScriptedUi ui;
      TempFolder dir;
      WriterOptions options;
      options.level = level;
      options.solid = solid;
      EXPECT_EQ(writeAndExtract(dir, files, options), 0) << "level " << level << (solid ? " solid" : "");
      expectExtracted(dir, files);
    }
  }
}

TEST(LzRoundTrip, EncoderUsesEveryCodeAndTableForm) {
  // Solid: small files keep the tables ("00"), a large one drops them ("01"), some files
  // reuse the kept tables and others bring their own; mixed data changes statistics
  // inside a file.
  std::vector<Bytes> inputs;
  for (unsigned i = 0; i < 6; i++) inputs.push_back(text(3000 + 500 * i, 10 + i));
  Bytes mixed = text(200000, 20);
  const Bytes recs = records(30000, 21);
  mixed.insert(mixed.end(), recs.begin(), recs.end());
  const Bytes noise = randomBytes(50000, 22);
  mixed.insert(mixed.end(), noise.begin(), noise.end());
  const Bytes again = text(200000, 20);
  mixed.insert(mixed.end(), again.begin(), again.end());
  inputs.push_back(Bytes(mixed.begin(), mixed.end()));
  while (inputs.back().size() < (size_t(1) << 20) + 10) inputs.back().insert(inputs.back().end(), recs.begin(), recs.end());
  inputs.push_back(records(500, 23));
  inputs.push_back(text(4000, 24));
  inputs.push_back(Bytes());

  for (int level : {2, 5}) {
    LzEncoder encoder(level);
    Harness h;
    for (size_t i = 0; i < inputs.size(); i++) {
      const Bytes packed = encoder.encode(inputs[i].data(), inputs[i].size(), i > 0);
      EXPECT_TRUE(h.decode(packed, int64_t(inputs[i].size()), i > 0) == asString(inputs[i]))
          << "level " << level << " file " << i;
    }
    const LzEncoder::Counts& c = encoder.counts();
    EXPECT_GT(c.literals, 0u);
    EXPECT_GT(c.newMatches, 0u);
    EXPECT_GT(c.shortMatches, 0u);
    EXPECT_GT(c.previousMatch, 0u);
    for (int i = 0; i < 4; i++) EXPECT_GT(c.repeats[i], 0u) << "repeat " << i;
    EXPECT_GT(c.lowRepeats, 0u);
    EXPECT_GT(c.plainTables, 0u);
    EXPECT_GT(c.deltaTables, 0u);
    EXPECT_GT(c.reusedTables, 0u);
    EXPECT_GT(c.keptTables, 0u);
    EXPECT_GT(c.droppedTables, 0u);
  }
}

TEST(LzRoundTrip, InputsLongerThanTheWindowWrapAround) {
  // 10 MB: a random megabyte repeated at distances around 3.5 MB, text in between, so
  // matches reach across the window's end and the window wraps twice.
  const Bytes block = randomBytes(1 << 20, 30);
  Bytes data;
  for (int round = 0; round < 4; round++) {
    data.insert(data.end(), block.begin(), block.end());
    const Bytes filler = text(2500000, 31 + round);
    data.insert(data.end(), filler.begin(), filler.end());
  }
  for (int level : {1, 4}) {
    LzEncoder encoder(level);
    const Bytes packed = encoder.encode(data.data(), data.size(), false);
    EXPECT_LT(packed.size(), data.size() / 2);
    Harness h;
    EXPECT_TRUE(h.decode(packed, int64_t(data.size())) == asString(data)) << "level " << level;
  }
}

TEST(LzRoundTrip, HighlyCompressibleInputLongerThanTheWindowKeepsUnflushedBytes) {
  // 12 MB of a repeated text block: runs of items cover hundreds of kilobytes each, so a
  // run crosses the window's end inside a match and goes on at its start, where the bytes
  // before flushedPos are still waiting to be written out.
  const Bytes block = text(200000, 40);
  Bytes data;
  for (unsigned copy = 0; data.size() < (size_t(12) << 20); copy++) {
    data.insert(data.end(), block.begin(), block.end());
    data.push_back(uint8_t(copy));  // shifts the next copy, so matches end mid-block
  }
  for (int level : {1, 5}) {
    LzEncoder encoder(level);
    const Bytes packed = encoder.encode(data.data(), data.size(), false);
    EXPECT_LT(packed.size(), data.size() / 3);
    Harness h;
    EXPECT_TRUE(h.decode(packed, int64_t(data.size())) == asString(data)) << "level " << level;
  }
}

// The best level cuts a long stream into segments parsed apart, each by a finder that has
// seen the window before it. A random block recurs across the cuts (only a primed finder
// finds it again), text and records fill the rest; a small file in front makes the long
// one start in a solid state that the segments' own parses did not assume. The bytes must
// not depend on the threads and must decode.
TEST(LzRoundTrip, SegmentsParsedApartDecodeAndDoNotDependOnThreads) {
  const Bytes block = randomBytes(100000, 50);
  Bytes data;
  for (int round = 0; round < 3; round++) {
    data.insert(data.end(), block.begin(), block.end());
    const Bytes filler = round % 2 ? records(3000, 51 + round) : text(50000, 51 + round);
    data.insert(data.end(), filler.begin(), filler.end());
  }
  const Bytes head = text(5000, 60);
  for (const bool solid : {false, true}) {
    Bytes first;
    for (unsigned threads : {1u, 2u, 3u}) {
      LzEncoder encoder(5);
      encoder.setParallel(threads, 64 * 1024);
      Harness h;
      if (solid) {
        const Bytes packedHead = encoder.encode(head.data(), head.size(), false);
        ASSERT_TRUE(h.decode(packedHead, int64_t(head.size())) == asString(head));
      }
      const Bytes packed = encoder.encode(data.data(), data.size(), solid);
      EXPECT_LT(packed.size(), block.size() + 100000) << "the block was not found again across a cut";
      EXPECT_TRUE(h.decode(packed, int64_t(data.size()), solid) == asString(data)) << threads << " threads";
      if (threads == 1)
        first = packed;
      else
        EXPECT_TRUE(packed == first) << threads << " threads, solid " << solid;
    }
  }
}

// The best level parses each table block twice, the second time priced by the code
// lengths of the first, and writes the tables of the second parse's codes. Data whose kind
// changes every few hundred kilobytes makes blocks whose second parse leads to other
// tables; a symbol the second parse uses and the first did not has a code only if the
// tables come from the second parse. Parsed whole and in segments (whose block ends the
// writer follows), the stream decodes and does not depend on the threads.
TEST(LzRoundTrip, BestLevelWritesTheTablesOfTheSecondParse) {
  Bytes data;
  for (unsigned round = 0; round < 4; round++) {
    const Bytes part = round % 2 ? records(12000, 90 + round) : text(250000, 90 + round);
    data.insert(data.end(), part.begin(), part.end());
    const Bytes noise = randomBytes(20000, 95 + round % 2);  // found again a round later
    data.insert(data.end(), noise.begin(), noise.end());
  }
  Bytes oneThread[2];
  for (unsigned threads : {1u, 2u}) {
    for (size_t cut : {0, 1}) {
      const size_t segment = cut ? size_t(256) << 10 : 0;
      LzEncoder encoder(5);
      encoder.setParallel(threads, segment);
      const Bytes packed = encoder.encode(data.data(), data.size(), false);
      Harness h;
      EXPECT_TRUE(h.decode(packed, int64_t(data.size())) == asString(data)) << threads << " threads, " << segment;
      EXPECT_GT(encoder.counts().repricedTables, 0u);
      EXPECT_GT(encoder.counts().plainTables + encoder.counts().deltaTables, 3u) << "one table block per kind";
      if (threads == 1) oneThread[cut] = packed;
      EXPECT_TRUE(packed == oneThread[cut]) << threads << " threads, " << segment;
    }
  }
}

TEST(LzRoundTrip, SolidSetWithSegmentsParsedApartExtracts) {
  std::vector<std::pair<std::string, Bytes>> files;
  for (unsigned i = 0; i < 4; i++) {
    Bytes b = i % 2 ? records(5000 + 2000 * i, i) : text(50000 + 20000 * i, 70 + i % 3);
    const Bytes tail = randomBytes(30000, 80 + i % 2);  // seeds repeat: later files match earlier ones
    b.insert(b.end(), tail.begin(), tail.end());
    files.push_back({"f" + std::to_string(i) + ".bin", b});
  }
  TempFolder dir;
  WriterOptions options;
  options.level = 5;
  options.solid = true;
  options.jobs = 2;
  options.lzSegment = 64 * 1024;
  EXPECT_EQ(writeAndExtract(dir, files, options), 0);
  expectExtracted(dir, files);
}

TEST(LzRoundTrip, SolidSetOfManySmallFiles) {
  std::vector<std::pair<std::string, Bytes>> files;
  for (unsigned i = 0; i < 300; i++) {
    Bytes b = text(50 + (i * 97) % 3000, 100 + i % 7);  // seeds repeat: later files match earlier ones
    if (i % 10 == 0) b = records(10 + i, i);
    files.push_back({"f" + std::to_string(i) + ".txt", b});
  }
  ScriptedUi ui;
  TempFolder dir;
  WriterOptions options;
  options.level = 3;
  options.solid = true;
  EXPECT_EQ(writeAndExtract(dir, files, options), 0);
  expectExtracted(dir, files);
}

TEST(LzRoundTrip, SkippedFileOfASolidArchiveIsStillDecodedForTheNext) {
  const Bytes first = text(60000, 40);
  Bytes second = first;  // made of matches into the first file
  second.insert(second.end(), first.begin(), first.begin() + 1000);
  expectSkippedSolidPredecessorStillDecoded(first, second, 4);
}

TEST(LzRoundTrip, CompressedFileSplitAcrossVolumes) {
  const std::vector<std::pair<std::string, Bytes>> files = {{"noise.bin", randomBytes(200000, 50)},
                                                            {"text.txt", text(100000, 51)}};
  ScriptedUi ui;
  TempFolder dir;
  WriterOptions options;
  options.level = 2;
  options.volumeSize = 48 * 1024;
  options.newNaming = false;  // test.vok, test.v00, ...
  EXPECT_EQ(writeAndExtract(dir, files, options), 0);
  expectExtracted(dir, files);
}
