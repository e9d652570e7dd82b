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

// Offsets of every part of the section, worked out before any byte is written.
struct Layout {
  std::vector<size_t> nameDirectories;      // per type
  std::vector<size_t> languageDirectories;  // per name, all types in order
  size_t leaves = 0;
  size_t texts = 0;
  size_t data = 0;
};

void putKey(Bytes& out, size_t at, const ResourceKey& key, std::map<std::u16string, size_t>& textAt) {
  poke32(out, at, key.text.empty() ? key.id : uint32_t(kNamed | textAt.at(key.text)));
}

void putDirectoryHeader(Bytes& out, size_t at, size_t named, size_t numbered) {
  poke16(out, at + 12, uint16_t(named));
  poke16(out, at + 14, uint16_t(numbered));
}

template <typename Map>
void putDirectoryCounts(Bytes& out, size_t at, const Map& entries) {
  size_t named = 0;
  for (const auto& e : entries) named += e.first.text.empty() ? 0 : 1;
  putDirectoryHeader(out, at, named, entries.size() - named);
}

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

  Layout layout;
  size_t at = kDirectorySize + kEntrySize * types.size();
  for (const auto& t : types) {
    layout.nameDirectories.push_back(at);
    at += kDirectorySize + kEntrySize * t.second.size();
  }
  size_t leafCount = 0;
  for (const auto& t : types)
    for (const auto& n : t.second) {
      layout.languageDirectories.push_back(at);
      at += kDirectorySize + kEntrySize * n.second.size();
      leafCount += n.second.size();
    }
  layout.leaves = at;
  layout.texts = at + kLeafSize * leafCount;
  std::map<std::u16string, size_t> textAt;
  at = layout.texts;
  for (const auto& t : types) {
    if (!t.first.text.empty() && textAt.emplace(t.first.text, at).second) at += 2 + 2 * t.first.text.size();
    for (const auto& n : t.second)
      if (!n.first.text.empty() && textAt.emplace(n.first.text, at).second) at += 2 + 2 * n.first.text.size();
  }
  layout.data = align8(at);

  Bytes out(layout.data, 0);
  for (const auto& text : textAt) {
    poke16(out, text.second, uint16_t(text.first.size()));
    for (size_t i = 0; i < text.first.size(); ++i) poke16(out, text.second + 2 + 2 * i, uint16_t(text.first[i]));
  }
  putDirectoryCounts(out, 0, types);
  size_t typeIndex = 0, nameIndex = 0, leaf = layout.leaves;
  for (const auto& t : types) {
    const size_t typeEntry = kDirectorySize + kEntrySize * typeIndex;
    const size_t nameDirectory = layout.nameDirectories[typeIndex++];
    putKey(out, typeEntry, t.first, textAt);
    poke32(out, typeEntry + 4, uint32_t(kSubdirectory | nameDirectory));
    putDirectoryCounts(out, nameDirectory, t.second);
    size_t nameSlot = 0;
    for (const auto& n : t.second) {
      const size_t nameEntry = nameDirectory + kDirectorySize + kEntrySize * nameSlot++;
      const size_t languageDirectory = layout.languageDirectories[nameIndex++];
      putKey(out, nameEntry, n.first, textAt);
      poke32(out, nameEntry + 4, uint32_t(kSubdirectory | languageDirectory));
      putDirectoryHeader(out, languageDirectory, 0, n.second.size());
      size_t languageSlot = 0;
      for (const auto& l : n.second) {
        const size_t languageEntry = languageDirectory + kDirectorySize + kEntrySize * languageSlot++;
        poke32(out, languageEntry, l.first);
        poke32(out, languageEntry + 4, uint32_t(leaf));
        poke32(out, leaf, uint32_t(sectionAddress + out.size()));
        poke32(out, leaf + 4, uint32_t(l.second->data.size()));
        poke32(out, leaf + 8, l.second->codePage);
        leaf += kLeafSize;
        putBytes(out, l.second->data);
        out.resize(align8(out.size()), 0);
      }
    }
  }
  return out;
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
