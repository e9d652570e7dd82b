// Archives written with the writer library and extracted by the real extraction pass, for
// the tests of the decoding stages (LZ, filters, PPM, encryption).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "ArchiveWriter.h"
#include "support/TempFolder.h"

// Files by name with their contents.
using NamedFiles = std::vector<std::pair<std::string, vokpack::Bytes>>;

// The modification time of the files written from memory.
TimeValue fixedTime();

std::string asString(const vokpack::Bytes& b);

// Writes the files as an archive in dir and returns the first volume's name: "test.vok",
// or "set.part1.vok" for a volume set in the new naming.
std::string writeArchive(const TempFolder& dir, const NamedFiles& files, const vokpack::WriterOptions& options,
                         unsigned* volumes = nullptr);

// Writes an archive made block by block as dir/raw.vok and returns its name: the
// signature, a main block with the given flags, the blocks as they are, an end block.
std::string writeRawArchive(const TempFolder& dir, const std::vector<vokpack::Bytes>& blocks,
                            uint16_t mainFlags = 0);

// Extracts an archive into dir/out (created if need be) and returns the exit code.
int extractInto(const TempFolder& dir, const std::string& archive);

// Both steps.
int writeAndExtract(const TempFolder& dir, const NamedFiles& files, const vokpack::WriterOptions& options);

// Every name under dir/out, "/" between parts, folders ending with "/", sorted.
std::vector<std::string> namesIn(const TempFolder& dir);

// Every file in dir/out holds what it should.
void expectExtracted(const TempFolder& dir, const NamedFiles& files);

// A solid archive of a.txt then b.txt at the given level, extracted where a.txt exists
// and is kept (the replace prompt answers No): b.txt still has to come out right, so the
// decoder must have run through the skipped a.txt.
void expectSkippedSolidPredecessorStillDecoded(const vokpack::Bytes& first, const vokpack::Bytes& second,
                                               int level);
