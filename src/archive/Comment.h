// The data of service blocks, and the archive comment. A service block's data is stored
// like a file's (stored or compressed, perhaps encrypted, perhaps continued in the next
// volume); ReadSubBlockData unpacks it into memory or into an open file. The comment is
// the data of the "CMT" block, plain text or 16-bit Unicode. Damaged or unreadable data
// makes the comment absent; nothing here shows a message of its own.
#pragma once

#include "base/ByteArray.h"

// The longest comment read, in bytes as stored (a 16-bit comment counts two per unit).
constexpr uint32_t kMaxCommentSize = 1u << 20;

class ArchiveReader;
class DiskFile;

// Unpacks the data of the service block just read (the reader stands at its packed data):
// into output when file is null (exactly unpackedLow bytes on success), else into file.
// False for a damaged header or data (exit code 3), an unsupported method or version, or
// encrypted data without a password.
bool ReadSubBlockData(ArchiveReader& reader, ByteArray& output, DiskFile* file);

// Reads the archive comment as narrow text (no terminator) into output. True when it
// holds at least one byte. A comment longer than kMaxCommentSize counts as absent. The
// reader's position is restored afterwards.
bool ReadComment(ArchiveReader& reader, ByteArray& output);
