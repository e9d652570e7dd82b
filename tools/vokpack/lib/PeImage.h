// The parts of a Windows program file (PE) that a new resource section touches: the
// headers, the section table and the header checksum.
//
// A new resource section replaces the old one in a copy of the program. The resource
// section keeps its place; the sections after it move by the change in its size, which is
// only sound for sections nothing else points into: the base relocations (a list of
// places in the other sections, read by the loader through its directory entry). A
// program with other sections behind its resources, a signature, or bytes after its last
// section is refused, as is anything whose headers do not add up.
#pragma once

#include "Bytes.h"
#include "WriterError.h"

namespace vokpack {

struct ResourceSection {
  Bytes bytes;           // the section's contents up to the size the directory gives
  uint32_t address = 0;  // where it is loaded, relative to the image base
};

// Reads the resource section of a program file.
WriterError readResourceSection(const Bytes& program, ResourceSection& section);

// A copy of the program with the resource section's contents replaced by newSection
// (made for the same address): sizes, later sections, the image size, the resource and
// relocation directories and the checksum follow.
WriterError replaceResourceSection(const Bytes& program, const Bytes& newSection, Bytes& out);

// The header checksum of a program file: the 16-bit sum with carries of the whole file
// without the checksum field, plus the file's length.
uint32_t peChecksum(const Bytes& program);

}  // namespace vokpack
