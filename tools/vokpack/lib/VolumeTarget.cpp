// Memory and file sinks for volumes.
#include "VolumeTarget.h"

#include <errno.h>
#include <string.h>
#include <sys/stat.h>

#include "VolumeNaming.h"

namespace vokpack {

namespace {

class MemorySink : public VolumeSink {
 public:
  explicit MemorySink(Bytes& out) : out_(out) {}
  WriterError write(const uint8_t* data, size_t size) override {
    out_.insert(out_.end(), data, data + size);
    return {};
  }
  WriterError patch(uint64_t offset, const Bytes& bytes) override {
    std::copy(bytes.begin(), bytes.end(), out_.begin() + offset);
    return {};
  }
  uint64_t size() const override { return out_.size(); }
  WriterError finish() override { return {}; }

 private:
  Bytes& out_;
};

class FileSink : public VolumeSink {
 public:
  FileSink(FILE* file, std::string name) : file_(file), name_(std::move(name)) {}
  ~FileSink() override {
    if (file_) fclose(file_);
  }
  WriterError write(const uint8_t* data, size_t size) override {
    if (fwrite(data, 1, size, file_) != size) return failure("cannot write");
    size_ += size;
    return {};
  }
  WriterError patch(uint64_t offset, const Bytes& bytes) override {
    if (fseeko(file_, off_t(offset), SEEK_SET) != 0 || fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size() ||
        fseeko(file_, 0, SEEK_END) != 0)
      return failure("cannot write");
    return {};
  }
  uint64_t size() const override { return size_; }
  WriterError finish() override {
    FILE* f = file_;
    file_ = nullptr;
    if (fflush(f) != 0) {
      fclose(f);
      return failure("cannot write");
    }
    if (fclose(f) != 0) return failure("cannot close");
    return {};
  }

 private:
  WriterError failure(const char* what) const {
    return WriterError::io(std::string(what) + " " + name_ + ": " + strerror(errno));
  }
  FILE* file_;
  std::string name_;
  uint64_t size_ = 0;
};

}  // namespace

WriterError MemoryVolumes::open(unsigned index, std::unique_ptr<VolumeSink>& sink) {
  volumes.resize(index + 1);
  sink = std::make_unique<MemorySink>(volumes[index]);
  return {};
}

FileVolumes::FileVolumes(std::string firstName, bool oldNaming, bool executableFirst)
    : firstName_(std::move(firstName)), oldNaming_(oldNaming), executableFirst_(executableFirst) {}

WriterError FileVolumes::open(unsigned index, std::unique_ptr<VolumeSink>& sink) {
  std::vector<std::string> names;
  if (WriterError e = volumeNames(firstName_, oldNaming_, index + 1, names)) return e;
  const std::string& name = names[index];
  FILE* f = fopen(name.c_str(), "wb");
  if (!f) return WriterError::io("cannot create " + name + ": " + strerror(errno));
  names_.push_back(name);
#ifndef _WIN32
  if (index == 0 && executableFirst_) chmod(name.c_str(), 0755);
#endif
  sink = std::make_unique<FileSink>(f, name);
  return {};
}

void FileVolumes::abandon() {
  for (const std::string& name : names_) remove(name.c_str());
  names_.clear();
}

WriterError volumeNames(const std::string& firstName, bool oldNaming, unsigned count,
                        std::vector<std::string>& names) {
  names.assign(1, firstName);
  while (names.size() < count) {
    std::string next = names.back();
    const bool counted = nextVolumeName(next, oldNaming);
    if (next.empty())
      return WriterError::usage("the volume after " + names.back() + " cannot be named: the name is too long");
    const size_t folder = fileNamePartOf(names.back());
    if (!counted || fileNamePartOf(next) != folder || next.compare(0, folder, names.back(), 0, folder) != 0)
      return WriterError::usage("the volume after " + names.back() +
                                " cannot be named: with new naming the file name needs a volume number"
                                " (for example setup.part1.exe)");
    names.push_back(next);
  }
  return {};
}

}  // namespace vokpack
