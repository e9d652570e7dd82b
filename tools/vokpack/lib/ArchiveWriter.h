// Writes archives of stored or compressed (LZ and PPM) entries: files and folders with times,
// attributes and Unicode names, an optional comment, solid sets, and volume sets of a
// given size with files split across volumes. Everything goes through the block builder.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "BlockBuilder.h"
#include "Progress.h"
#include "SaltSource.h"
#include "StreamCompressor.h"
#include "VolumeTarget.h"
#include "WriterError.h"
#include "base/Types.h"

namespace vokpack {


// Supplies an entry's bytes in order. A source that delivers fewer bytes than the
// entry's size (the file shrank) fails the write.
class DataSource {
 public:
  virtual ~DataSource() = default;
  virtual WriterError open() = 0;
  // Up to size bytes; 0 at the end.
  virtual WriterError read(uint8_t* out, size_t size, size_t& got) = 0;
};

std::shared_ptr<DataSource> memorySource(Bytes data);
std::shared_ptr<DataSource> fileSource(std::string path);

// A named stream of an entry, written after it as an "STM" block; the module puts it
// beside the extracted file's main data (on the NT family).
struct NamedStream {
  std::u16string name;  // as stored, ":name:$DATA" (streamNameOf in EntryExtras.h makes it)
  uint64_t size = 0;    // below 4 GB: the block keeps the low 32 bits of its sizes only
  std::shared_ptr<DataSource> data;
};

struct Entry {
  std::string name;  // UTF-8 path inside the archive, "/" or "\" between parts
  bool folder = false;
  uint64_t size = 0;
  uint32_t attributes = kAttributeArchive;
  TimeValue modified;
  TimeValue created;   // stored only when asked for and present
  TimeValue accessed;  // likewise
  std::shared_ptr<DataSource> data;
  std::string sourcePath;  // the file or folder on disk, empty for entries made in memory
  // Written after the entry as an "ACL" block when not empty: a self-relative security
  // descriptor, which the module puts on the entry it created (on the NT family).
  Bytes security;
  std::vector<NamedStream> streams;
};

Entry memoryFile(const std::string& name, const Bytes& data, const TimeValue& modified);
Entry memoryFolder(const std::string& name, const TimeValue& modified);

enum class NameForm { kUtf8, kCompressed };

struct Comment {
  std::string text;      // UTF-8 when unicode is set, else stored byte for byte
  bool unicode = false;  // store as 16-bit little-endian units, attributes bit 0
  TimeValue time;        // the block's dosTime
};

struct WriterOptions {
  bool solid = false;
  // 0 stores file data; 1 (fastest, method 0x31) to 5 (best, 0x35) compress it. In a solid
  // archive the compressor carries its window and tables from one file to the next.
  int level = 0;
  // PPM blocks: by default level 5 codes text-like stretches with PPM (kAuto); kAlways
  // codes whole files with PPM at any level, kNever keeps to LZ.
  PpmUse ppm = PpmUse::kAuto;
  PpmOptions ppmOptions;
  // Filters applied before compression (x86 code, delta, ...); none by default.
  FilterOptions filters;
  // Files compressed at once when they do not share a stream, and segments of one long
  // stream parsed at once; 0: one per processor. The archive is the same for any number.
  unsigned jobs = 0;
  // The size of those segments (0: the default); what the archive holds depends on it.
  size_t lzSegment = 0;
  // At the best level a file longer than this goes LZ or PPM block by block, in blocks of
  // this size (0: the default, 4 MB); what the archive holds depends on it.
  size_t kindBlock = 0;
  // Counts the file bytes compressed, as they are (none: not counted).
  Progress* progress = nullptr;
  uint64_t volumeSize = 0;  // bytes per volume file; 0 writes one archive
  bool newNaming = true;
  NameForm unicodeForm = NameForm::kUtf8;
  bool storeCreated = false;
  bool storeAccessed = false;
  Bytes prefix;  // bytes in front of the first volume (an installer module), counted in its size
  // Encryption (AES-128 CBC, a key per salt). A non-empty password encrypts the data of
  // every file, each with a fresh random salt, and the descriptors and streams of files
  // (those of folders only with encryptHeaders, as the module may not know the password
  // yet when it meets them); encryptComment does the same for the comment;
  // encryptHeaders stores every block after the main block as a salt and its encrypted
  // header. The password is UTF-8, checked by checkPassword (Encryption.h).
  std::string password;
  bool encryptHeaders = false;
  bool encryptComment = false;
  // The needVersion of every entry and the cryptVersion of encrypted headers: 29, or 36,
  // which also switches the key derivation to the form that keeps its input.
  uint8_t needVersion = kVersionLz;
  // Non-empty: salts derived from this seed instead of random ones, so that the same
  // input, password and seed give the same encrypted archive (SaltSource, Encryption.h).
  std::string saltSeed;
};

// The stored name field and flags of an entry name: plain when the name is ASCII,
// otherwise Unicode in the chosen form. Refuses names the reader cannot hold
// (longer than 1023 characters) and names that climb out of the archive ("..").
WriterError nameFieldOf(const std::string& name, NameForm form, Bytes& field, uint16_t& flags);

// 64-bit sizes are written from this size up: 32 bits of ones would mean "size not given".
inline bool needsLargeSizes(uint64_t size) { return size >= 0xFFFFFFFFull; }

class ArchiveWriter {
 public:
  explicit ArchiveWriter(WriterOptions options);
  ~ArchiveWriter();

  void setComment(const Comment& comment) { comment_ = comment; }
  void setProgress(Progress* progress) { options_.progress = progress; }
  void add(const Entry& entry) { entries_.push_back(entry); }
  const std::vector<Entry>& entries() const { return entries_; }

  // Writes the whole archive; on failure the target is abandoned.
  WriterError write(VolumeTarget& target);
  unsigned volumeCount() const { return volumeCount_; }

 private:
  struct Item;
  class Run;

  WriterError makeItems(std::vector<Item>& items) const;
  WriterError addServiceItems(const Entry& entry, uint32_t dosTime, std::vector<Item>& items) const;
  WriterError compress(Item& item, StreamCompressor& encoder, bool solid) const;
  WriterError compressSolid(std::vector<Item>& items) const;
  WriterError compressEach(std::vector<Item>& items) const;
  unsigned jobCount() const;  // the jobs asked for, or one per processor
  WriterError encrypt(Item& item) const;

  WriterOptions options_;
  mutable SaltSource salts_;  // drawn in a fixed order: entries first, then sealed headers
  std::optional<Comment> comment_;
  std::vector<Entry> entries_;
  unsigned volumeCount_ = 0;
};

}  // namespace vokpack
