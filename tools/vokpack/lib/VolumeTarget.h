// Where the writer puts its volumes: in memory (tests) or in files named after the
// first one with the reader's next-volume rule.
#pragma once

#include <stdio.h>

#include <memory>
#include <string>
#include <vector>

#include "Bytes.h"
#include "WriterError.h"

namespace vokpack {

// One volume being written. patch rewrites bytes already written (a header whose CRC
// is known only after its data).
class VolumeSink {
 public:
  virtual ~VolumeSink() = default;
  virtual WriterError write(const uint8_t* data, size_t size) = 0;
  virtual WriterError patch(uint64_t offset, const Bytes& bytes) = 0;
  virtual uint64_t size() const = 0;
  virtual WriterError finish() = 0;
};

class VolumeTarget {
 public:
  virtual ~VolumeTarget() = default;
  // Volume 0 is the first; they are opened in order, each after the previous finished.
  virtual WriterError open(unsigned index, std::unique_ptr<VolumeSink>& sink) = 0;
  // Called after a failure: remove what was made.
  virtual void abandon() {}
};

class MemoryVolumes : public VolumeTarget {
 public:
  WriterError open(unsigned index, std::unique_ptr<VolumeSink>& sink) override;
  std::vector<Bytes> volumes;
};

// Volume files: the first has the given name, each further one the name that
// AdvanceVolumeName gives for the one before it.
class FileVolumes : public VolumeTarget {
 public:
  FileVolumes(std::string firstName, bool oldNaming, bool executableFirst = false);
  WriterError open(unsigned index, std::unique_ptr<VolumeSink>& sink) override;
  void abandon() override;
  const std::vector<std::string>& names() const { return names_; }

 private:
  std::string firstName_;
  bool oldNaming_;
  bool executableFirst_;
  std::vector<std::string> names_;
};

// The names volume files get, first name included; fails when new naming finds no
// number to count with or when the number lies in the folder part of the name.
WriterError volumeNames(const std::string& firstName, bool oldNaming, unsigned count,
                        std::vector<std::string>& names);

}  // namespace vokpack
