// What vokpack list shows: the entries of an archive or installer as the module's own
// header reader reads them, across all volumes of a set. Pieces of a file split over
// volumes are joined into one entry.
#pragma once

#include <stdint.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "base/Types.h"

namespace vokpack {

struct ListedEntry {
  std::string name;  // UTF-8, "/" between folder names, as stored (not yet made safe)
  bool folder = false;
  uint64_t size = 0;
  uint64_t packedSize = 0;  // all pieces together
  uint8_t method = 0;       // 0x30 stored, 0x31 (fastest) to 0x35 (best)
  uint8_t version = 0;      // compression version needed
  uint8_t hostSystem = 0;
  uint32_t attributes = 0;
  uint32_t crc = 0;  // of the unpacked data (the last piece's header holds it)
  TimeValue modified, created, accessed;
  bool encrypted = false;
  bool solid = false;  // continues the previous file's compression state
  int firstVolume = 1, lastVolume = 1;
};

struct ArchiveListing {
  std::vector<ListedEntry> entries;
  uint32_t archiveStart = 0;  // offset of the archive in the first file (the module's size)
  int volumes = 0;            // volumes read
  bool solid = false;
  bool encryptedHeaders = false;
  bool hasComment = false;
  bool locked = false;
};

// Reads the headers of the named archive (and of the volumes after it). Problems are
// reported through the module's messages; returns the module's exit code (0: all headers
// read and sound).
int listArchive(const std::string& name, ArchiveListing& out);

// Writes the listing as a table, or as one JSON object.
void printListing(FILE* out, const std::string& name, const ArchiveListing& listing);
void printListingJson(FILE* out, const std::string& name, const ArchiveListing& listing);

}  // namespace vokpack
