// Target: the header reader. Opens the image as an archive (signature search, main block,
// pre-scan), walks every block header, then reads the comment with a fresh reader.
#include "FuzzTarget.h"
#include "FuzzWorkspace.h"
#include "archive/ArchiveReader.h"
#include "archive/Comment.h"
#include "base/ByteArray.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzWorkspace& w = FuzzWorkspace::get();
  w.writeFile("headers.vok", data, size);
  const std::string name = w.name("headers.vok");
  w.resetRun();
  {
    ArchiveReader archive;
    if (archive.openOrReport(name.c_str(), nullptr) && archive.CheckArchive(true)) {
      for (int blocks = 0; blocks < 100000 && archive.isOpen() && archive.ReadBlock() > 0; blocks++)
        archive.SkipBlock();
    }
  }
  w.resetRun();
  {
    ArchiveReader archive;
    ByteArray comment;
    if (archive.OpenArchive(name.c_str(), nullptr)) ReadComment(archive, comment);
  }
  return 0;
}
