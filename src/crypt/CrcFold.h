// CRC-32 of long runs on processors with a carry-less multiply instruction.
#pragma once

#include <stddef.h>
#include <stdint.h>

// True when this processor can run CrcFold.
bool CrcFoldAvailable();

// Feeds count bytes into a running value like UpdateCrc; count is at least 64 and a
// multiple of 16.
uint32_t CrcFold(uint32_t crc, const uint8_t* data, size_t count);
