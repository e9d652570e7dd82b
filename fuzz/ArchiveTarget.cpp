// Target: the whole extraction of an archive image, as the module runs it: the comment
// pass, then the extraction pass into an empty folder. The image may be split into
// volumes. Disk use is capped: the decoder never writes past a file's declared size, so
// an image whose declared sizes add up to more than the cap is not extracted. The cap
// (256 KB, well above the seeds' files) keeps an input to milliseconds: with files of
// megabytes most of the time went into writing them, not into finding anything. A later
// volume that is not an archive ends a real run with a fatal error by design; such a
// volume is left out, so that any fatal error the target meets is a finding.
//
// Input: byte 0 = volume count - 1 (bits 0-1) and old naming (bit 2); then one 32-bit
// length per volume but the last; then the volumes' bytes.
#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "FuzzInput.h"
#include "FuzzTarget.h"
#include "FuzzWorkspace.h"
#include "archive/ArchiveReader.h"
#include "archive/BlockFormat.h"
#include "run/Entry.h"

namespace {

constexpr int64_t kDiskCap = 256 << 10;

std::string volumeLeaf(unsigned index, bool oldNaming) {
  if (!oldNaming) return "set.part" + std::to_string(index + 1) + ".vok";
  if (index == 0) return "set.vok";
  return "set.v" + std::string(index - 1 < 10 ? "0" : "") + std::to_string(index - 1);
}

// The declared sizes of the files of one volume, through the header walk; -1 when the
// file is not an archive.
int64_t declaredBytes(const std::string& name) {
  ArchiveReader archive;
  if (!archive.openOrReport(name.c_str(), nullptr) || !archive.CheckArchive(true)) return -1;
  int64_t total = 0;
  for (int blocks = 0; blocks < 100000 && archive.isOpen() && archive.ReadBlock() > 0; blocks++) {
    if (archive.currentType == kBlockFile && archive.fileHeader.unpackedSize > 0)
      total += archive.fileHeader.unpackedSize;
    if (total > kDiskCap) break;
    archive.SkipBlock();
  }
  return total;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzWorkspace& w = FuzzWorkspace::get();
  FuzzInput in(data, size);
  const uint8_t shape = in.byte();
  const unsigned volumes = (shape & 3) + 1;
  const bool oldNaming = (shape & 4) != 0;
  uint32_t lengths[4] = {};
  for (unsigned i = 0; i + 1 < volumes; i++) lengths[i] = in.u32();
  int64_t declared = 0;
  for (unsigned i = 0; i < volumes; i++) {
    size_t got;
    const uint8_t* bytes = i + 1 < volumes ? in.take(lengths[i], &got) : in.rest(&got);
    const std::string leaf = volumeLeaf(i, oldNaming);
    w.writeFile(leaf.c_str(), bytes, got);
    w.resetRun();
    const int64_t sizes = declaredBytes(w.name(leaf.c_str()));
    if (sizes > 0) declared += sizes;
    if (sizes < 0 && i > 0) remove(w.name(leaf.c_str()).c_str());
  }
  const std::string first = w.name(volumeLeaf(0, oldNaming).c_str());
  if (declared > kDiskCap) return 0;

  w.resetRun();
  char* comment = nullptr;
  int32_t length = 0;
  ReadArchiveComment(first.c_str(), &comment, &length);
  free(comment);

  w.resetRun();
  if (w.enterEmptyOutput()) RunExtraction(first.c_str());
  w.leaveOutput();
  return 0;
}
