// The resource tree of a Windows program (the contents of its resource section): read
// into a flat list of resources, changed, and written back as a new section.
//
// The tree has three levels: type, name and language. Types and names are numbers or
// UTF-16 texts; a leaf gives the data's place (an address in the loaded image), size and
// code page. The section read is untrusted: every offset is checked against its size, and
// a tree deeper than three levels or with a loop is refused.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Bytes.h"
#include "WriterError.h"

namespace vokpack {

// The standard resource types the installer module carries or gets.
constexpr uint16_t kResourceBitmap = 2;
constexpr uint16_t kResourceIcon = 3;
constexpr uint16_t kResourceGroupIcon = 14;
constexpr uint16_t kResourceVersion = 16;
constexpr uint16_t kResourceManifest = 24;

// A type or name: a number, or a text when text is not empty.
struct ResourceKey {
  uint16_t id = 0;
  std::u16string text;

  static ResourceKey number(uint16_t id) { return ResourceKey{id, {}}; }
  bool operator==(const ResourceKey& o) const { return id == o.id && text == o.text; }
};

struct Resource {
  ResourceKey type;
  ResourceKey name;
  uint16_t language = 0;
  uint32_t codePage = 0;
  Bytes data;
};

class ResourceTree {
 public:
  // Reads the tree from a resource section whose first byte is loaded at sectionAddress.
  static WriterError read(const Bytes& section, uint32_t sectionAddress, ResourceTree& tree);

  // The section bytes for a tree loaded at sectionAddress: all directories, then the
  // leaves, the names and the data (each item 8-byte aligned). Entries are in the order
  // the system's look-up needs: names before numbers, each in ascending order.
  Bytes write(uint32_t sectionAddress) const;

  std::vector<Resource>& resources() { return resources_; }
  const std::vector<Resource>& resources() const { return resources_; }

  const Resource* find(uint16_t type, uint16_t name) const;
  // Removes every resource of this type and name (all languages).
  void remove(uint16_t type, uint16_t name);
  // Adds a resource, or replaces the one of the same type, name and language.
  void put(Resource resource);
  // The lowest number from 1 up that no resource of this type uses as its name.
  uint16_t freeNumber(uint16_t type) const;

 private:
  std::vector<Resource> resources_;
};

}  // namespace vokpack
