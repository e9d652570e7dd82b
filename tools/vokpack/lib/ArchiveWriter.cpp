// The archive writer: turns entries into file blocks, then lays the blocks out over
// one archive or a set of volumes. A block whose data does not fit in the current
// volume is split; every part but the last carries the CRC-32 of its own bytes, the
// last one the CRC-32 of the whole file, which is what the reader checks.
#include "ArchiveWriter.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <limits>

#include "Encryption.h"
#include "StreamCompressor.h"
#include "TextForms.h"
#include "TimeStamps.h"
#include "archive/ServiceBlocks.h"
#include "crypt/Crc32.h"

namespace vokpack {

namespace {

// Entries say 29 unless asked for 36 (WriterOptions): the layouts written here (service
// blocks, extended times, Unicode names, 64-bit sizes) are those of format version 29,
// and the reader checks the packed CRC of split parts only for versions of 20 and above.
constexpr size_t kMaxNameChars = 1023;
constexpr size_t kMaxNameField = 4095;
constexpr size_t kCopyBuffer = 1 << 20;

class MemorySource : public DataSource {
 public:
  explicit MemorySource(Bytes data) : data_(std::move(data)) {}
  WriterError open() override {
    pos_ = 0;
    return {};
  }
  WriterError read(uint8_t* out, size_t size, size_t& got) override {
    got = std::min(size, data_.size() - pos_);
    std::copy(data_.begin() + pos_, data_.begin() + pos_ + got, out);
    pos_ += got;
    return {};
  }

 private:
  Bytes data_;
  size_t pos_ = 0;
};

class FileSource : public DataSource {
 public:
  explicit FileSource(std::string path) : path_(std::move(path)) {}
  ~FileSource() override {
    if (file_) fclose(file_);
  }
  WriterError open() override {
    if (file_) fclose(file_);
    file_ = fopen(path_.c_str(), "rb");
    if (!file_) return WriterError::io("cannot open " + path_ + ": " + strerror(errno));
    return {};
  }
  WriterError read(uint8_t* out, size_t size, size_t& got) override {
    got = fread(out, 1, size, file_);
    if (got < size && ferror(file_)) return WriterError::io("cannot read " + path_ + ": " + strerror(errno));
    return {};
  }

 private:
  std::string path_;
  FILE* file_ = nullptr;
};

// Splits a name into its parts, dropping empty and "." parts.
WriterError splitName(const std::string& name, std::vector<std::string>& parts) {
  std::string part;
  for (size_t i = 0; i <= name.size(); ++i) {
    if (i < name.size() && name[i] != '/' && name[i] != '\\') {
      part += name[i];
      continue;
    }
    if (part == "..") return WriterError::usage("name climbs out of the archive: " + name);
    if (!part.empty() && part != ".") parts.push_back(part);
    part.clear();
  }
  if (parts.empty()) return WriterError::usage("empty entry name: \"" + name + "\"");
  return {};
}

ExtTime optionalTime(bool wanted, const TimeValue& t) {
  return wanted && t.present() ? extTimeOf(t) : ExtTime{};
}

}  // namespace

std::shared_ptr<DataSource> memorySource(Bytes data) { return std::make_shared<MemorySource>(std::move(data)); }
std::shared_ptr<DataSource> fileSource(std::string path) { return std::make_shared<FileSource>(std::move(path)); }

Entry memoryFile(const std::string& name, const Bytes& data, const TimeValue& modified) {
  Entry e;
  e.name = name;
  e.size = data.size();
  e.modified = modified;
  e.data = memorySource(data);
  return e;
}

Entry memoryFolder(const std::string& name, const TimeValue& modified) {
  Entry e;
  e.name = name;
  e.folder = true;
  e.attributes = kAttributeFolder;
  e.modified = modified;
  return e;
}

WriterError nameFieldOf(const std::string& name, NameForm form, Bytes& field, uint16_t& flags) {
  std::vector<std::string> parts;
  if (WriterError e = splitName(name, parts)) return e;
  std::string joined;
  for (const std::string& p : parts) joined += (joined.empty() ? "" : "\\") + p;
  const std::optional<std::u16string> wide = utf8ToUtf16(joined);
  if (!wide) return WriterError::usage("name is not valid UTF-8: " + name);
  if (wide->find(u'\0') != std::u16string::npos) return WriterError::usage("name holds a zero character: " + name);
  flags = 0;
  if (isPlainAscii(*wide)) {
    field = bytesOf(joined);
  } else {
    flags = kFileUnicodeName;
    field = form == NameForm::kUtf8 ? utf8NameField(*wide) : compressedNameField(toOem(*wide), *wide);
  }
  if (wide->size() > kMaxNameChars || field.size() > kMaxNameField)
    return WriterError::usage("name longer than 1023 characters: " + name);
  return {};
}

struct ArchiveWriter::Item {
  FileBlock header;  // every field but the part's packed size, dataCrc and volume flags
  uint64_t size = 0;
  bool compressed = false;
  Bytes packed;               // compressed entries: the whole packed stream
  uint32_t unpackedCrc = 0;   // compressed entries: CRC-32 of the data, not inverted
  std::shared_ptr<DataSource> data;
  std::shared_ptr<EncryptingSource> encrypting;  // stored encrypted entries: data wrapped
  std::string label;
  bool secret = false;  // its data is encrypted when the archive has a password

  // Packed bytes of the whole entry: compressed, padded for the cipher, or as they are.
  uint64_t packedSize() const {
    if (compressed) return packed.size();
    return encrypting ? paddedSize(size) : size;
  }
  // The CRC-32 (not inverted) of the unpacked data, once all of it went out.
  uint32_t finalCrc(uint32_t copiedCrc) const {
    if (compressed) return unpackedCrc;
    return encrypting ? encrypting->plainCrc() : copiedCrc;
  }
};

ArchiveWriter::ArchiveWriter(WriterOptions options)
    : options_(std::move(options)), salts_(options_.saltSeed) {}

ArchiveWriter::~ArchiveWriter() {
  if (!options_.password.empty()) secureWipe(&options_.password[0], options_.password.size());
}

WriterError ArchiveWriter::makeItems(std::vector<Item>& items) const {
  if (comment_) {
    Item item;
    item.label = "the comment";
    item.header.blockType = kBlockService;
    item.header.name = bytesOf("CMT");
    item.header.dosTime = comment_->time.present() ? dosTimeOf(comment_->time) : 0;
    Bytes data;
    if (comment_->unicode) {
      const std::optional<std::u16string> wide = utf8ToUtf16(comment_->text);
      if (!wide) return WriterError::usage("the comment is not valid UTF-8");
      for (char16_t u : *wide) put16(data, u);
      item.header.attributes = kAttributeUnicodeComment;
    } else {
      data = bytesOf(comment_->text);
    }
    item.size = data.size();
    item.data = memorySource(std::move(data));
    item.secret = options_.encryptComment;
    items.push_back(std::move(item));
  }
  bool firstFile = true;
  for (const Entry& entry : entries_) {
    Item item;
    item.label = entry.name;
    FileBlock& h = item.header;
    if (WriterError e = nameFieldOf(entry.name, options_.unicodeForm, h.name, h.flags)) return e;
    if (entry.folder) h.flags |= kFileFolder;
    if (options_.solid && !firstFile) h.flags |= kFileSolid;
    firstFile = false;
    h.dosTime = dosTimeOf(entry.modified);
    h.attributes = entry.attributes;
    ExtTimes times;
    times.modified = extTimeOf(entry.modified);
    times.created = optionalTime(options_.storeCreated, entry.created);
    times.accessed = optionalTime(options_.storeAccessed, entry.accessed);
    h.extTimes = encodeExtTimes(times);
    item.size = entry.folder ? 0 : entry.size;
    h.largeSizes = needsLargeSizes(item.size);
    item.data = entry.data;
    item.secret = !entry.folder;
    items.push_back(std::move(item));
    if (WriterError e = addServiceItems(entry, h.dosTime, items)) return e;
  }
  return {};
}

// The entry's descriptor, then its streams, each as a service block right after it.
WriterError ArchiveWriter::addServiceItems(const Entry& entry, uint32_t dosTime, std::vector<Item>& items) const {
  // A folder's blocks may come before the module has asked for the password.
  const bool secret = !entry.folder || options_.encryptHeaders;
  auto serviceItem = [&](const char* name, const std::string& label) {
    Item item;
    item.label = entry.name + " (" + label + ")";
    item.header.blockType = kBlockService;
    item.header.name = bytesOf(name);
    item.header.dosTime = dosTime;
    item.secret = secret;
    return item;
  };
  if (!entry.security.empty()) {
    if (!isSelfRelativeDescriptor(entry.security.data(), entry.security.size()))
      return WriterError::usage(entry.name + ": not a self-relative security descriptor");
    Item item = serviceItem(kServiceSecurity, "security descriptor");
    item.size = entry.security.size();
    item.data = memorySource(entry.security);
    items.push_back(std::move(item));
  }
  for (const NamedStream& stream : entry.streams) {
    const std::string shown = utf16ToUtf8(stream.name);
    if (!isStreamName(stream.name.data(), stream.name.size()))
      return WriterError::usage(entry.name + ": not a stream name: " + shown);
    if (needsLargeSizes(stream.size)) return WriterError::usage(entry.name + shown + ": a stream holds less than 4 GB");
    Item item = serviceItem(kServiceStream, "stream " + shown);
    for (char16_t u : stream.name) put16(item.header.extraData, u);
    item.size = stream.size;
    item.data = stream.data ? stream.data : memorySource(Bytes());
    items.push_back(std::move(item));
  }
  return {};
}

// One write: the current volume, its budget and the running part.
class ArchiveWriter::Run {
 public:
  Run(const WriterOptions& options, SaltSource& salts, VolumeTarget& target)
      : options_(options), salts_(salts), target_(target), buffer_(kCopyBuffer) {}

  WriterError start() { return openVolume(); }

  WriterError put(Item& item) {
    if (item.data)
      if (WriterError e = item.data->open()) return e;
    const size_t headerSize = storedHeaderSize(fileHeaderSize(item.header));
    uint64_t left = item.packedSize();
    uint64_t packedDone = 0;
    uint32_t wholeCrc = 0xFFFFFFFF;
    for (bool first = true;; first = false) {
      // A part holds its header and at least one byte of data (none for empty entries).
      if (room() < headerSize + (left > 0 ? 1 : 0)) {
        if (volumeEmpty_) return tooSmall(item);
        if (WriterError e = nextVolume()) return e;
      }
      if (room() < headerSize + (left > 0 ? 1 : 0)) return tooSmall(item);
      const uint64_t part = std::min(left, room() - headerSize);
      FileBlock h = item.header;
      h.flags |= (first ? 0 : kFileContinuedFromPrevious) | (part < left ? kFileContinuesInNext : 0);
      h.packedSize = part;
      h.unpackedSize = item.size;
      h.needVersion = options_.needVersion;
      const uint64_t at = sink_->size();
      Seal seal;
      if (WriterError e = newSeal(seal)) return e;
      Bytes header = stored(buildFileBlock(h), seal);
      if (WriterError e = sink_->write(header.data(), header.size())) return e;
      volumeEmpty_ = false;
      uint32_t partCrc = 0xFFFFFFFF;
      if (item.compressed) {
        const uint8_t* bytes = item.packed.data() + packedDone;
        partCrc = UpdateCrc(partCrc, bytes, size_t(part));
        if (WriterError e = sink_->write(bytes, size_t(part))) return e;
        packedDone += part;
        wholeCrc = item.unpackedCrc;
      } else if (WriterError e = copy(item, part, partCrc, wholeCrc)) {
        return e;
      }
      left -= part;
      h.dataCrc = ~(left > 0 ? partCrc : item.finalCrc(wholeCrc));
      if (WriterError e = sink_->patch(at, stored(buildFileBlock(h), seal))) return e;
      if (left == 0) return item.compressed ? WriterError{} : checkEnd(item);
      if (WriterError e = nextVolume()) return e;
    }
  }

  WriterError end() {
    if (WriterError e = closeVolume(false)) return e;
    return {};
  }

  unsigned volumes() const { return index_ + 1; }

 private:
  WriterError tooSmall(const Item& item) const {
    std::string text = "volume size too small for the header of " + item.label;
    if (index_ == 0 && !options_.prefix.empty())
      text += " (the first volume also holds the " + std::to_string(options_.prefix.size()) + " bytes of the module)";
    return WriterError::usage(text);
  }

  bool inVolumes() const { return options_.volumeSize > 0; }
  size_t endSize() const { return storedHeaderSize(inVolumes() ? 9 : 7); }

  // Every block after the main block is sealed when headers are encrypted; the key
  // comes from the block's own salt.
  size_t storedHeaderSize(size_t headerSize) const {
    return options_.encryptHeaders ? sealedSize(headerSize) : headerSize;
  }
  struct Seal {
    Salt salt{};
    DerivedKey key{};
    ~Seal() { secureWipe(&key, sizeof key); }
  };
  WriterError newSeal(Seal& seal) const {
    if (!options_.encryptHeaders) return {};
    if (WriterError e = salts_.next(seal.salt)) return e;
    seal.key = keyFor(options_.password, seal.salt, options_.needVersion >= kVersionLzNewKeys);
    return {};
  }
  Bytes stored(const Bytes& header, const Seal& seal) const {
    return options_.encryptHeaders ? sealHeader(header, seal.salt, seal.key) : header;
  }

  uint64_t room() const {
    if (!inVolumes()) return std::numeric_limits<uint64_t>::max();
    const uint64_t used = sink_->size() + endSize();
    return used < options_.volumeSize ? options_.volumeSize - used : 0;
  }

  WriterError openVolume() {
    if (WriterError e = target_.open(index_, sink_)) return e;
    Bytes head = index_ == 0 ? options_.prefix : Bytes();
    putBytes(head, signatureBytes());
    MainBlock main;
    if (options_.solid) main.flags |= kMainSolid;
    if (inVolumes()) main.flags |= kMainVolume | (options_.newNaming ? kMainNewNaming : 0);
    if (inVolumes() && index_ == 0) main.flags |= kMainFirstVolume;
    if (options_.encryptHeaders) {
      main.flags |= kMainEncryptedHeaders;
      main.cryptVersion = options_.needVersion;
    }
    putBytes(head, buildMainBlock(main));
    volumeEmpty_ = true;
    return sink_->write(head.data(), head.size());
  }

  WriterError closeVolume(bool another) {
    EndBlock end;
    if (inVolumes()) {
      end.volumeNumber = uint16_t(index_);
      if (another) end.flags |= kEndNextVolume;
    }
    Seal seal;
    if (WriterError e = newSeal(seal)) return e;
    const Bytes bytes = stored(buildEndBlock(end), seal);
    if (WriterError e = sink_->write(bytes.data(), bytes.size())) return e;
    return sink_->finish();
  }

  WriterError nextVolume() {
    if (WriterError e = closeVolume(true)) return e;
    ++index_;
    return openVolume();
  }

  WriterError copy(Item& item, uint64_t count, uint32_t& partCrc, uint32_t& wholeCrc) {
    while (count > 0) {
      size_t got = 0;
      if (WriterError e = item.data->read(buffer_.data(), size_t(std::min<uint64_t>(count, buffer_.size())), got))
        return e;
      if (got == 0) return WriterError::io(item.label + " became shorter while it was being read");
      partCrc = UpdateCrc(partCrc, buffer_.data(), got);
      wholeCrc = UpdateCrc(wholeCrc, buffer_.data(), got);
      if (WriterError e = sink_->write(buffer_.data(), got)) return e;
      count -= got;
    }
    return {};
  }

  WriterError checkEnd(Item& item) {
    if (!item.data) return {};
    size_t got = 0;
    uint8_t probe;
    if (WriterError e = item.data->read(&probe, 1, got)) return e;
    if (got != 0) return WriterError::io(item.label + " grew while it was being read");
    return {};
  }

  const WriterOptions& options_;
  SaltSource& salts_;
  VolumeTarget& target_;
  std::unique_ptr<VolumeSink> sink_;
  unsigned index_ = 0;
  bool volumeEmpty_ = true;
  Bytes buffer_;
};

// Reads an entry's data whole and compresses it; in a solid archive through the same
// encoder as the entries before it.
WriterError ArchiveWriter::compress(Item& item, StreamCompressor& encoder, bool solid) const {
  Bytes data;
  if (item.data) {
    if (WriterError e = item.data->open()) return e;
    data.resize(size_t(item.size));
    size_t have = 0;
    while (have < data.size()) {
      size_t got = 0;
      if (WriterError e = item.data->read(data.data() + have, data.size() - have, got)) return e;
      if (got == 0) return WriterError::io(item.label + " became shorter while it was being read");
      have += got;
    }
    uint8_t probe;
    size_t got = 0;
    if (WriterError e = item.data->read(&probe, 1, got)) return e;
    if (got != 0) return WriterError::io(item.label + " grew while it was being read");
  }
  item.packed = encoder.encode(data.data(), data.size(), solid);
  item.unpackedCrc = UpdateCrc(0xFFFFFFFF, data.data(), data.size());
  item.compressed = true;
  item.header.packMethod = uint8_t(kMethodStored + options_.level);
  item.header.largeSizes = needsLargeSizes(std::max<uint64_t>(item.size, item.packed.size()));
  return {};
}

// Encrypts a file's data (and the comment's when asked) with a key of its own salt:
// compressed data in memory, stored data on its way to the archive.
WriterError ArchiveWriter::encrypt(Item& item) const {
  if (options_.password.empty() || !item.secret) return {};
  Salt salt;
  if (WriterError e = salts_.next(salt)) return e;
  item.header.flags |= kFileEncrypted;
  item.header.salt = salt;
  DerivedKey key = keyFor(options_.password, salt, options_.needVersion >= kVersionLzNewKeys);
  if (item.compressed)
    encryptPadded(item.packed, key);
  else
    item.data = item.encrypting = std::make_shared<EncryptingSource>(item.data, item.size, key);
  secureWipe(&key, sizeof key);
  item.header.largeSizes = needsLargeSizes(std::max(item.size, item.packedSize()));
  return {};
}

unsigned ArchiveWriter::jobCount() const {
  return options_.jobs ? options_.jobs : std::max(1u, std::thread::hardware_concurrency());
}

WriterError ArchiveWriter::compressSolid(std::vector<Item>& items) const {
  StreamCompressor encoder(options_.level, options_.ppm, options_.ppmOptions);
  encoder.setFilters(options_.filters);
  encoder.setProgress(options_.progress);
  encoder.setParallel(jobCount(), options_.lzSegment);
  encoder.setKindBlock(options_.kindBlock);
  encoder.setSpareThread(jobCount() > 1);  // two threads judge the blocks of a long file
  uint64_t total = 0;
  for (const Item& item : items)
    if (!(item.header.flags & kFileFolder) && item.header.blockType != kBlockService) total += item.size;
  encoder.setStreamSize(total);
  bool solid = false;
  for (Item& item : items) {
    if (item.header.flags & kFileFolder) continue;
    if (item.header.blockType == kBlockService) {
      // The module decodes a comment on its own, never as part of a solid set.
      StreamCompressor own(options_.level, options_.ppm, options_.ppmOptions);
      own.setParallel(1, options_.lzSegment);
      if (WriterError e = compress(item, own, false)) return e;
      continue;
    }
    if (WriterError e = compress(item, encoder, solid)) return e;
    solid = true;
  }
  return {};
}

// Files that do not share a stream are compressed side by side, each worker with an
// encoder of its own that starts afresh at every file: what a file becomes does not
// depend on the worker or on the files before it, so any number of workers writes the
// same archive. The first failure in the order of the entries is the one reported.
WriterError ArchiveWriter::compressEach(std::vector<Item>& items) const {
  std::vector<size_t> files;
  for (size_t i = 0; i < items.size(); ++i)
    if (!(items[i].header.flags & kFileFolder)) files.push_back(i);
  std::vector<WriterError> errors(files.size());
  std::atomic<size_t> next{0};
  const unsigned jobs = jobCount();
  auto work = [&] {
    StreamCompressor encoder(options_.level, options_.ppm, options_.ppmOptions);
    encoder.setFilters(options_.filters);
    encoder.setProgress(options_.progress);
    encoder.setChooseKinds(true);
    encoder.setSpareThread(files.size() < jobs);
    // Fewer files than processors: a file's long stream takes the spare ones.
    encoder.setParallel(files.size() < jobs ? jobs : 1, options_.lzSegment);
    encoder.setKindBlock(options_.kindBlock);
    for (size_t k; (k = next++) < files.size();) errors[k] = compress(items[files[k]], encoder, false);
  };
  std::vector<std::thread> workers;
  for (unsigned j = 1; j < jobs && j < files.size(); j++) workers.emplace_back(work);
  work();
  for (std::thread& t : workers) t.join();
  for (const WriterError& e : errors)
    if (e) return e;
  return {};
}

WriterError ArchiveWriter::write(VolumeTarget& target) {
  if (!options_.password.empty())
    if (WriterError e = checkPassword(options_.password)) return e;
  if (options_.encryptHeaders && options_.password.empty())
    return WriterError::usage("encrypted headers need a password");
  if (options_.needVersion != kVersionLz && options_.needVersion != kVersionLzNewKeys)
    return WriterError::usage("the format version is 29 or 36");
  std::vector<Item> items;
  WriterError e = makeItems(items);
  if (!e && options_.level > 0) e = options_.solid ? compressSolid(items) : compressEach(items);
  for (size_t i = 0; !e && i < items.size(); ++i) e = encrypt(items[i]);
  if (!e) {
    Run run(options_, salts_, target);
    e = run.start();
    for (size_t i = 0; !e && i < items.size(); ++i) e = run.put(items[i]);
    if (!e) e = run.end();
    volumeCount_ = run.volumes();
  }
  if (e) target.abandon();
  return e;
}

}  // namespace vokpack
