// Installer layout checks, made with the same search rules the module applies.
#include "InstallerGlue.h"

#include <algorithm>
#include <string>

#include "BlockBuilder.h"

namespace vokpack {

namespace {

const char kMarker[] = "***messages**";  // the 13 characters that open the block
constexpr size_t kMarkerSize = 13;

bool contains(const Bytes& bytes, const Bytes& what) {
  return std::search(bytes.begin(), bytes.end(), what.begin(), what.end()) != bytes.end();
}

bool startsWithMarker(const Bytes& text) {
  return text.size() >= kMarkerSize && std::equal(kMarker, kMarker + kMarkerSize, text.begin());
}

}  // namespace

std::optional<size_t> findSignatureLikeReader(const Bytes& file) {
  const Bytes sig = signatureBytes();
  if (file.size() >= sig.size() && std::equal(sig.begin(), sig.end(), file.begin())) return 0;
  const size_t end = std::min(file.size(), kLastSignatureOffset + sig.size());
  for (size_t i = sig.size(); i + sig.size() <= end; ++i)
    if (std::equal(sig.begin(), sig.end(), file.begin() + i)) return i;
  return std::nullopt;
}

WriterError textsBlockOf(const Bytes& texts, Bytes& block) {
  if (std::find(texts.begin(), texts.end(), 0) != texts.end())
    return WriterError::usage("the text file holds a zero byte, which would end the text block early");
  block.clear();
  if (!startsWithMarker(texts)) putText(block, "***messages***\r\n");
  putBytes(block, texts);
  if (block.size() > kTextsLimit)
    return WriterError::usage("the text block is " + std::to_string(block.size()) + " bytes; the module reads " +
                              std::to_string(kTextsLimit) + " at most");
  put8(block, 0);
  return {};
}

WriterError installerPrefix(const Bytes& module, const std::optional<Bytes>& texts, Bytes& prefix,
                            const std::string& moduleParts) {
  prefix = module;
  std::string parts = "the module is " + std::to_string(module.size()) + " bytes";
  if (!moduleParts.empty()) parts += " (with " + moduleParts + ")";
  if (texts) {
    Bytes block;
    if (WriterError e = textsBlockOf(*texts, block)) return e;
    const Bytes sixBytes{'V', 'o', 'k', '!', 0x1A, 0x07};
    if (contains(module, Bytes(kMarker, kMarker + kMarkerSize)) || contains(module, sixBytes))
      return WriterError::usage("the module holds a text marker or a signature; the text block would not be found");
    if (module.size() > kLastTextsOffset)
      return WriterError::usage("the module is too large: the text block (" + std::to_string(block.size()) +
                                " bytes) would start beyond offset " + std::to_string(kLastTextsOffset) + "; " + parts);
    if (contains(block, sixBytes)) return WriterError::usage("the text file holds the archive signature");
    putBytes(prefix, block);
    parts += ", the text block " + std::to_string(block.size()) + " bytes";
  }
  const size_t at = prefix.size();
  if (at >= 1 && at <= 6)
    return WriterError::usage("the archive would start at offset " + std::to_string(at) +
                              ", where the module does not look for it (offsets 1 to 6)");
  if (at > kLastSignatureOffset)
    return WriterError::usage("the archive would start at offset " + std::to_string(at) + ", beyond offset " +
                              std::to_string(kLastSignatureOffset) + " where the module stops looking: " + parts);
  Bytes probe = prefix;
  putBytes(probe, signatureBytes());
  const std::optional<size_t> found = findSignatureLikeReader(probe);
  if (found.value_or(at) != at)
    return WriterError::usage("the module holds the archive signature at offset " + std::to_string(*found) +
                              "; the archive would not be found");
  return {};
}

}  // namespace vokpack
