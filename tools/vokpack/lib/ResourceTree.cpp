// Reading and writing the three-level resource tree.
#include "ResourceTree.h"

#include <algorithm>
#include <map>

namespace vokpack {

namespace {

constexpr uint32_t kSubdirectory = 0x80000000u;  // an entry's offset leads to a directory
constexpr uint32_t kNamed = 0x80000000u;         // an entry's name is a text at this offset
constexpr size_t kDirectorySize = 16;
constexpr size_t kEntrySize = 8;
constexpr size_t kLeafSize = 16;
// More leaves than any program carries: a crafted tree that points many entries at the
// same directories cannot make the reader copy without end.
constexpr size_t kMostResources = 0xFFFF;  // also keeps every directory's count within 16 bits


size_t align8(size_t n) { return (n + 7) & ~size_t(7); }

// Names come first, in the order of their UTF-16 units; then numbers, ascending.
bool keyBefore(const ResourceKey& a, const ResourceKey& b) {
  if (a.text.empty() != b.text.empty()) return !a.text.empty();
  if (!a.text.empty()) return a.text < b.text;
  return a.id < b.id;
}

struct KeyOrder {
  bool operator()(const ResourceKey& a, const ResourceKey& b) const { return keyBefore(a, b); }
};

class TreeReader {
 public:
  TreeReader(const Bytes& section, uint32_t address, std::vector<Resource>& out)
      : section_(section), address_(address), out_(out) {}

  bool directory(size_t at, int level, Resource& path) {
    if (at > section_.size() || section_.size() - at < kDirectorySize) return false;
    const size_t count = size_t(get16(section_, at + 12)) + get16(section_, at + 14);
    if ((section_.size() - at - kDirectorySize) / kEntrySize < count) return false;
    for (size_t i = 0; i < count; ++i) {
      const size_t entry = at + kDirectorySize + i * kEntrySize;
      ResourceKey key;
      if (!keyOf(get32(section_, entry), key)) return false;
      const uint32_t target = get32(section_, entry + 4);
      if (level == 0) path.type = key;
      if (level == 1) path.name = key;
      const bool sub = (target & kSubdirectory) != 0;
      if (sub != (level < 2)) return false;  // exactly three levels
      if (level < 2 && !directory(target & ~kSubdirectory, level + 1, path)) return false;
      if (level == 2) {
        if (!key.text.empty()) return false;  // a language is a number
        path.language = key.id;
        if (!leaf(target, path)) return false;
      }
    }
    return true;
  }

 private:
  bool keyOf(uint32_t field, ResourceKey& key) {
    if (!(field & kNamed)) {
      if (field > 0xFFFF) return false;
      key = ResourceKey::number(uint16_t(field));
      return true;
    }
    const size_t at = field & ~kNamed;
    if (at > section_.size() || section_.size() - at < 2) return false;
    const size_t length = get16(section_, at);
    if (length == 0 || (section_.size() - at - 2) / 2 < length) return false;
    key.id = 0;
    key.text.clear();
    for (size_t i = 0; i < length; ++i) key.text += char16_t(get16(section_, at + 2 + 2 * i));
    return true;
  }

  bool leaf(size_t at, Resource& path) {
    if (out_.size() >= kMostResources) return false;
    if (at > section_.size() || section_.size() - at < kLeafSize) return false;
    const uint32_t address = get32(section_, at), size = get32(section_, at + 4);
    if (address < address_ || address - address_ > section_.size()) return false;
    const size_t offset = address - address_;
    if (section_.size() - offset < size) return false;
    path.codePage = get32(section_, at + 8);
    path.data.assign(section_.begin() + offset, section_.begin() + offset + size);
    out_.push_back(path);
    return true;
  }

  const Bytes& section_;
  const uint32_t address_;
  std::vector<Resource>& out_;
};

using Languages = std::map<uint16_t, const Resource*>;
using Names = std::map<ResourceKey, Languages, KeyOrder>;
using Types = std::map<ResourceKey, Names, KeyOrder>;

size_t directorySize(size_t entries) { return kDirectorySize + kEntrySize * entries; }

template <typename Map>
void putDirectoryCounts(Bytes& out, size_t at, const Map& entries) {
  size_t named = 0;
  for (const auto& e : entries) named += e.first.text.empty() ? 0 : 1;
  poke16(out, at + 12, uint16_t(named));
  poke16(out, at + 14, uint16_t(entries.size() - named));
}

// Writes a sorted tree: first its layout (directories, leaves, names, then data) is
// worked out, so that every entry can point to what follows it.
class TreeWriter {
 public:
  TreeWriter(const Types& types, uint32_t sectionAddress) : types_(types), address_(sectionAddress) {}

  Bytes write() {
    layOut();
    out_.assign(dataAt_, 0);
    for (const auto& text : textAt_) {
      poke16(out_, text.second, uint16_t(text.first.size()));
      for (size_t i = 0; i < text.first.size(); ++i) poke16(out_, text.second + 2 + 2 * i, uint16_t(text.first[i]));
    }
    putDirectoryCounts(out_, 0, types_);
    size_t slot = 0;
    for (const auto& t : types_) writeType(t.first, t.second, kDirectorySize + kEntrySize * slot++);
    return std::move(out_);
  }

 private:
  void layOut() {
    size_t at = directorySize(types_.size());
    for (const auto& t : types_) at += directorySize(t.second.size());
    size_t leaves = 0;
    for (const auto& t : types_)
      for (const auto& n : t.second) {
        at += directorySize(n.second.size());
        leaves += n.second.size();
      }
    leafAt_ = at;
    at += kLeafSize * leaves;
    for (const auto& t : types_) {
      nameText(t.first, at);
      for (const auto& n : t.second) nameText(n.first, at);
    }
    dataAt_ = align8(at);
    nextDirectory_ = directorySize(types_.size());
    nextLanguageDirectory_ = nextDirectory_;
    for (const auto& t : types_) nextLanguageDirectory_ += directorySize(t.second.size());
  }

  void nameText(const ResourceKey& key, size_t& at) {
    if (!key.text.empty() && textAt_.emplace(key.text, at).second) at += 2 + 2 * key.text.size();
  }

  void putEntry(size_t entry, const ResourceKey& key, size_t directory) {
    poke32(out_, entry, key.text.empty() ? key.id : uint32_t(kNamed | textAt_.at(key.text)));
    poke32(out_, entry + 4, uint32_t(kSubdirectory | directory));
  }

  void writeType(const ResourceKey& key, const Names& names, size_t entry) {
    const size_t directory = nextDirectory_;
    nextDirectory_ += directorySize(names.size());
    putEntry(entry, key, directory);
    putDirectoryCounts(out_, directory, names);
    size_t slot = 0;
    for (const auto& n : names) writeName(n.first, n.second, directory + kDirectorySize + kEntrySize * slot++);
  }

  void writeName(const ResourceKey& key, const Languages& languages, size_t entry) {
    const size_t directory = nextLanguageDirectory_;
    nextLanguageDirectory_ += directorySize(languages.size());
    putEntry(entry, key, directory);
    poke16(out_, directory + 14, uint16_t(languages.size()));
    size_t slot = 0;
    for (const auto& l : languages) {
      const size_t languageEntry = directory + kDirectorySize + kEntrySize * slot++;
      poke32(out_, languageEntry, l.first);
      poke32(out_, languageEntry + 4, uint32_t(leafAt_));
      poke32(out_, leafAt_, uint32_t(address_ + out_.size()));
      poke32(out_, leafAt_ + 4, uint32_t(l.second->data.size()));
      poke32(out_, leafAt_ + 8, l.second->codePage);
      leafAt_ += kLeafSize;
      putBytes(out_, l.second->data);
      out_.resize(align8(out_.size()), 0);
    }
  }

  const Types& types_;
  const uint32_t address_;
  Bytes out_;
  std::map<std::u16string, size_t> textAt_;  // where each name's text is written
  size_t leafAt_ = 0, dataAt_ = 0;           // the next leaf; the first data
  size_t nextDirectory_ = 0;                 // the next name directory (one per type)
  size_t nextLanguageDirectory_ = 0;         // the next language directory (one per name)
};

}  // namespace

WriterError ResourceTree::read(const Bytes& section, uint32_t sectionAddress, ResourceTree& tree) {
  tree.resources_.clear();
  Resource path;
  TreeReader reader(section, sectionAddress, tree.resources_);
  if (!reader.directory(0, 0, path)) {
    tree.resources_.clear();
    return WriterError::usage("the module's resources cannot be read (a damaged or unusual resource tree)");
  }
  return {};
}

Bytes ResourceTree::write(uint32_t sectionAddress) const {
  Types types;
  for (const Resource& r : resources_) types[r.type][r.name][r.language] = &r;
  return TreeWriter(types, sectionAddress).write();
}

const Resource* ResourceTree::find(uint16_t type, uint16_t name) const {
  for (const Resource& r : resources_)
    if (r.type == ResourceKey::number(type) && r.name == ResourceKey::number(name)) return &r;
  return nullptr;
}

void ResourceTree::remove(uint16_t type, uint16_t name) {
  resources_.erase(std::remove_if(resources_.begin(), resources_.end(),
                                  [&](const Resource& r) {
                                    return r.type == ResourceKey::number(type) && r.name == ResourceKey::number(name);
                                  }),
                   resources_.end());
}

void ResourceTree::put(Resource resource) {
  for (Resource& r : resources_)
    if (r.type == resource.type && r.name == resource.name && r.language == resource.language) {
      r = std::move(resource);
      return;
    }
  resources_.push_back(std::move(resource));
}

uint16_t ResourceTree::freeNumber(uint16_t type) const {
  for (uint16_t n = 1; n != 0; ++n)
    if (!find(type, n)) return n;
  return 0;
}

}  // namespace vokpack
