// CRC-32 (reflected, polynomial 0xEDB88320), the one checksum of the system: header CRCs
// (low 16 bits), unpacked data, and packed data of parts split across volumes.
#pragma once

#include <stddef.h>
#include <stdint.h>

// Fills the process-wide table once; also done by UpdateCrc on first use.
void BuildCrcTable();

// Feeds bytes into a running value, with neither the initial nor the final inversion:
// start from 0xFFFFFFFF and complement the result to compare with a stored CRC.
uint32_t UpdateCrc(uint32_t crc, const void* data, size_t count);

// The same with tables only, on any processor (UpdateCrc's path for short runs).
uint32_t UpdateCrcByTable(uint32_t crc, const void* data, size_t count);

// The usual CRC-32 of a whole buffer (initial value all ones, final inversion).
inline uint32_t Crc32Of(const void* data, size_t count) {
  return ~UpdateCrc(0xFFFFFFFFu, data, count);
}
