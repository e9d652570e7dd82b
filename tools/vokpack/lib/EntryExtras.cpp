// Security descriptors and named streams attached to entries.
#include "EntryExtras.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

#include "SourceTree.h"
#include "TextForms.h"
#include "archive/ServiceBlocks.h"

namespace vokpack {

WriterError streamNameOf(const std::string& given, std::u16string& stored) {
  const std::optional<std::u16string> wide = utf8ToUtf16(given);
  if (!wide) return WriterError::usage("stream name is not valid UTF-8: " + given);
  std::u16string name = wide->empty() || (*wide)[0] != u':' ? u":" + *wide : *wide;
  if (name.find(u':', 1) == std::u16string::npos) name += u":$DATA";
  if (!isStreamName(name.data(), name.size())) return WriterError::usage("not a stream name: " + given);
  stored = name;
  return {};
}

WriterError readDescriptor(const std::string& file, Bytes& descriptor) {
  FILE* in = fopen(file.c_str(), "rb");
  if (in == nullptr) return WriterError::io("cannot open " + file + ": " + strerror(errno));
  Bytes data;
  uint8_t buffer[4096];
  size_t got;
  // One byte more than a descriptor can hold is enough to refuse the file.
  while ((got = fread(buffer, 1, sizeof buffer, in)) > 0 && data.size() <= kMaxDescriptorSize)
    data.insert(data.end(), buffer, buffer + got);
  const bool failed = ferror(in) != 0;
  fclose(in);
  if (failed) return WriterError::io("cannot read " + file);
  if (!isSelfRelativeDescriptor(data.data(), data.size()))
    return WriterError::usage(file + " is not a self-relative security descriptor");
  descriptor = std::move(data);
  return {};
}

WriterError attachSecurity(std::vector<Entry>& entries, const std::string& pattern, const Bytes& descriptor) {
  if (!isSelfRelativeDescriptor(descriptor.data(), descriptor.size()))
    return WriterError::usage("not a self-relative security descriptor (for " + pattern + ")");
  bool matched = false;
  for (Entry& e : entries) {
    if (!wildcardMatch(pattern.c_str(), e.name.c_str())) continue;
    e.security = descriptor;
    matched = true;
  }
  if (!matched) return WriterError::usage("no entry matches " + pattern);
  return {};
}

WriterError attachStream(std::vector<Entry>& entries, const std::string& entryName, const NamedStream& stream) {
  if (!isStreamName(stream.name.data(), stream.name.size()))
    return WriterError::usage("not a stream name: " + utf16ToUtf8(stream.name));
  for (Entry& e : entries) {
    if (e.name != entryName) continue;
    e.streams.push_back(stream);
    return {};
  }
  return WriterError::usage("no entry is named " + entryName);
}

}  // namespace vokpack
