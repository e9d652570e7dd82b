// Small Windows program files for the resource writer's tests: headers, a code section,
// the resource section and the relocations, laid out as a linker lays them out.
#pragma once

#include "Bytes.h"
#include "ResourceTree.h"

namespace vokpack_test {

constexpr uint32_t kResourceAddress = 0x2000;

struct ProgramShape {
  bool checksum = true;        // the linker filled in the header checksum
  bool signedProgram = false;  // a certificate table entry
  bool codeAfterResources = false;  // a code section instead of the relocations behind
  size_t overlay = 0;          // bytes after the last section
};

// A PE32 program whose resource section holds the tree.
vokpack::Bytes makeProgram(const vokpack::ResourceTree& tree, const ProgramShape& shape = {});

// The resources of the module in miniature: manifest, dialog, string table, an icon
// group of two images and the side picture.
vokpack::ResourceTree moduleLikeTree();

}  // namespace vokpack_test
