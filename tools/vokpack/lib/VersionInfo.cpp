// The version resource: a tree of blocks, each with its length, value length, type,
// UTF-16 key and value, every part aligned to 4 bytes.
#include "VersionInfo.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include "TextForms.h"

namespace vokpack {

namespace {

// The standard string keys, in the order they are written.
const char* const kVersionKeys[] = {"CompanyName",  "FileDescription",  "FileVersion", "InternalName",
                                    "LegalCopyright", "LegalTrademarks", "OriginalFilename", "ProductName",
                                    "ProductVersion", "Comments",        "PrivateBuild", "SpecialBuild"};
constexpr uint16_t kUnicodeCodePage = 1200;
constexpr uint32_t kFixedSignature = 0xFEEF04BD;
constexpr uint32_t kWindows32 = 0x00040004;  // VOS_NT_WINDOWS32
constexpr uint32_t kApplication = 1;         // VFT_APP

bool parseVersion(const std::string& text, uint64_t& version) {
  version = 0;
  size_t at = 0;
  for (int part = 0; part < 4; ++part) {
    const size_t end = text.find('.', at);
    const std::string digits = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos) return false;
    const unsigned long n = strtoul(digits.c_str(), nullptr, 10);
    if (n > 0xFFFF) return false;
    version |= uint64_t(n) << (48 - 16 * part);
    if (end == std::string::npos) return true;
    at = end + 1;
  }
  return false;  // a fifth part
}

void align4(Bytes& out) {
  while (out.size() % 4) put8(out, 0);
}

void putWide(Bytes& out, const std::u16string& text) {
  for (char16_t c : text) put16(out, uint16_t(c));
  put16(out, 0);
}

std::u16string wide(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

// One block: header, key, value (valueLength counted in the unit the block type uses),
// then its children; the length covers all of it.
Bytes block(const std::string& key, uint16_t type, const Bytes& value, uint16_t valueLength, const Bytes& children) {
  Bytes out;
  put16(out, 0);
  put16(out, valueLength);
  put16(out, type);
  putWide(out, wide(key));
  align4(out);
  putBytes(out, value);
  if (!children.empty()) {
    align4(out);
    putBytes(out, children);
  }
  poke16(out, 0, uint16_t(out.size()));
  return out;
}

void append(Bytes& children, const Bytes& child) {
  align4(children);
  putBytes(children, child);
}

Bytes fixedInfo(const VersionInfo& info) {
  const uint64_t file = info.hasFileVersion ? info.fileVersion : info.productVersion;
  const uint64_t product = info.hasProductVersion ? info.productVersion : info.fileVersion;
  Bytes out;
  put32(out, kFixedSignature);
  put32(out, 0x00010000);  // structure version 1.0
  put32(out, uint32_t(file >> 32));
  put32(out, uint32_t(file));
  put32(out, uint32_t(product >> 32));
  put32(out, uint32_t(product));
  put32(out, 0x3F);  // flags mask
  put32(out, 0);     // flags: a release build
  put32(out, kWindows32);
  put32(out, kApplication);
  put32(out, 0);  // subtype
  put32(out, 0);  // date, high
  put32(out, 0);  // date, low
  return out;
}

std::string hex4(uint16_t v) {
  char text[5];
  snprintf(text, sizeof text, "%04X", v);
  return text;
}

}  // namespace

WriterError addVersionField(const std::string& field, VersionInfo& info) {
  const size_t eq = field.find('=');
  if (eq == std::string::npos || eq == 0) return WriterError::usage("--version-info takes KEY=VALUE, not " + field);
  const std::string key = field.substr(0, eq), value = field.substr(eq + 1);
  const char* canonical = nullptr;
  for (const char* known : kVersionKeys)
    if (strcasecmp(known, key.c_str()) == 0) canonical = known;
  if (!canonical) {
    std::string list;
    for (const char* known : kVersionKeys) list += std::string(list.empty() ? "" : ", ") + known;
    return WriterError::usage("unknown version key " + key + " (known: " + list + ")");
  }
  const std::optional<std::u16string> text = utf8ToUtf16(value);
  if (!text) return WriterError::usage("the value of " + key + " is not UTF-8 text");
  if (strcmp(canonical, "FileVersion") == 0 || strcmp(canonical, "ProductVersion") == 0) {
    uint64_t& version = canonical[0] == 'F' ? info.fileVersion : info.productVersion;
    if (!parseVersion(value, version))
      return WriterError::usage(std::string(canonical) + " must be one to four dotted numbers of 0 to 65535 " +
                                "(such as 1.4.2.0), not \"" + value + "\"");
    (canonical[0] == 'F' ? info.hasFileVersion : info.hasProductVersion) = true;
  }
  std::vector<std::pair<std::string, std::u16string>> fields;
  for (const char* known : kVersionKeys) {
    if (known == canonical) fields.emplace_back(known, *text);
    for (const auto& f : info.fields)
      if (f.first == known && known != canonical) fields.push_back(f);
  }
  info.fields = std::move(fields);
  return {};
}

Bytes versionResource(const VersionInfo& info, uint16_t language) {
  Bytes strings;
  for (const auto& f : info.fields) {
    Bytes value;
    putWide(value, f.second);
    append(strings, block(f.first, 1, value, uint16_t(f.second.size() + 1), {}));
  }
  const Bytes table = block(hex4(language) + hex4(kUnicodeCodePage), 1, {}, 0, strings);
  Bytes translation;
  put16(translation, language);
  put16(translation, kUnicodeCodePage);
  Bytes children = block("StringFileInfo", 1, {}, 0, table);
  append(children, block("VarFileInfo", 1, {}, 0, block("Translation", 0, translation, 4, {})));
  const Bytes fixed = fixedInfo(info);
  return block("VS_VERSION_INFO", 0, fixed, uint16_t(fixed.size()), children);
}

void replaceVersion(ResourceTree& tree, const VersionInfo& info, uint16_t language) {
  std::vector<Resource>& all = tree.resources();
  for (size_t i = all.size(); i-- > 0;)
    if (all[i].type == ResourceKey::number(kResourceVersion)) all.erase(all.begin() + long(i));
  tree.put(Resource{ResourceKey::number(kResourceVersion), ResourceKey::number(1), language, 0,
                    versionResource(info, language)});
}

}  // namespace vokpack
