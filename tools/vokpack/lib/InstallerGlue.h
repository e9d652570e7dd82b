// Joins a self-extracting module, an optional text-override block and an archive into
// one installer, refusing layouts in which the module would not find its archive or
// its texts.
#pragma once

#include <optional>
#include <string>

#include "Bytes.h"
#include "WriterError.h"

namespace vokpack {

// The reader finds a signature at offset 0 or at 7 to this offset, nowhere else.
constexpr size_t kLastSignatureOffset = 524272;
// Where the text scan can still see the start of the override block.
constexpr size_t kLastTextsOffset = 523264;
constexpr size_t kTextsLimit = 65536;

// Offset of the signature the reader finds in these leading bytes of a file, if any.
std::optional<size_t> findSignatureLikeReader(const Bytes& file);

// The override block as stored: the marker line (added when the text lacks it), the
// text, and a zero byte that ends the block. Refuses zero bytes inside the text and
// texts longer than the module reads.
WriterError textsBlockOf(const Bytes& texts, Bytes& block);

// Module bytes followed by the text block, checked so that an archive appended to it
// is found: it must start beyond offset 6 and at most at kLastSignatureOffset, and
// nothing in front of it may look like a signature or a text marker. A refusal for
// want of room names the size of each part; moduleParts adds what the module's own
// size is made of ("icon 1200 bytes, ..."), when the caller knows it.
WriterError installerPrefix(const Bytes& module, const std::optional<Bytes>& texts, Bytes& prefix,
                            const std::string& moduleParts = {});

}  // namespace vokpack
