// The two forms of vokpack list: a table for people and one JSON object for programs.
// Times are the stored local times, written without a zone as the archive holds them.
#include <inttypes.h>

#include <string>

#include "ArchiveListing.h"
#include "archive/ArchiveFormat.h"
#include "ui/ShownText.h"

namespace vokpack {
namespace {

const char* hostName(uint8_t host) {
  static const char* const kHosts[] = {"msdos", "os2", "windows", "unix", "macos", "beos"};
  return host < sizeof kHosts / sizeof kHosts[0] ? kHosts[host] : "unknown";
}

// "stored", or the level of the LZ method: the data may hold PPM blocks as well.
std::string methodName(uint8_t method) {
  if (method == kMethodStored) return "stored";
  if (method > kMethodStored && method <= kBestMethod) return "m" + std::to_string(method - kMethodStored);
  char text[8];
  snprintf(text, sizeof text, "0x%02x", unsigned(method));
  return text;
}

// The table shows whole seconds; JSON adds the fraction when there is one.
std::string timeText(const TimeValue& t, char between, bool fraction = true) {
  if (!t.present()) return "";
  char text[48];
  snprintf(text, sizeof text, "%04d-%02d-%02d%c%02d:%02d:%02d", int(t.year), int(t.month), int(t.day),
           between, int(t.hour), int(t.minute), int(t.second));
  std::string out = text;
  if (fraction && t.fraction != 0) {
    snprintf(text, sizeof text, ".%07d", int(t.fraction));
    out += text;
  }
  return out;
}

// DOS attribute letters for entries made on Windows-like hosts; POSIX hosts keep mode bits.
std::string attributeText(const ListedEntry& e) {
  char text[16];
  if (e.hostSystem == kHostUnix) {
    snprintf(text, sizeof text, "%06o", unsigned(e.attributes & kUnixModeMask));
    return text;
  }
  static const struct {
    uint32_t bit;
    char letter;
  } kLetters[] = {{kAttributeArchive, 'A'}, {kAttributeFolder, 'D'}, {kAttributeSystem, 'S'},
                  {kAttributeHidden, 'H'}, {kAttributeReadOnly, 'R'}};
  std::string out;
  for (const auto& l : kLetters) out += e.attributes & l.bit ? l.letter : '.';
  return out;
}

std::string jsonString(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += char(c);
    } else if (c < 0x20) {
      char escape[8];
      snprintf(escape, sizeof escape, "\\u%04x", c);
      out += escape;
    } else {
      out += char(c);
    }
  }
  return out + "\"";
}

// A name in the table: one row, its control characters escaped (JSON has its own escapes).
std::string shownName(const std::string& name) {
  std::string out(4 * name.size() + 1, '\0');
  out.resize(EscapeControls(name.c_str(), &out[0], out.size(), kEscapeLine));
  return out;
}

const char* jsonBool(bool value) { return value ? "true" : "false"; }

void printEntryJson(FILE* out, const ListedEntry& e, bool last) {
  fprintf(out, "    {\"name\": %s, \"type\": \"%s\", \"size\": %" PRIu64 ", \"packed_size\": %" PRIu64
               ", \"method\": \"%s\", \"version\": %u, \"crc32\": \"%08" PRIx32 "\",\n",
          jsonString(e.name).c_str(), e.folder ? "folder" : "file", e.size, e.packedSize,
          methodName(e.method).c_str(), unsigned(e.version), e.crc);
  fprintf(out, "     \"modified\": %s, \"created\": %s, \"accessed\": %s,\n",
          e.modified.present() ? jsonString(timeText(e.modified, 'T')).c_str() : "null",
          e.created.present() ? jsonString(timeText(e.created, 'T')).c_str() : "null",
          e.accessed.present() ? jsonString(timeText(e.accessed, 'T')).c_str() : "null");
  fprintf(out, "     \"host\": \"%s\", \"attributes\": %" PRIu32 ", \"encrypted\": %s, \"solid\": %s,"
               " \"volumes\": [%d, %d]}%s\n",
          hostName(e.hostSystem), e.attributes, jsonBool(e.encrypted), jsonBool(e.solid), e.firstVolume,
          e.lastVolume, last ? "" : ",");
}

}  // namespace

void printListing(FILE* out, const std::string& name, const ArchiveListing& listing) {
  std::string traits;
  if (listing.archiveStart > 0) traits += ", installer (archive at " + std::to_string(listing.archiveStart) + ")";
  if (listing.solid) traits += ", solid";
  if (listing.volumes > 1) traits += ", " + std::to_string(listing.volumes) + " volumes";
  if (listing.encryptedHeaders) traits += ", encrypted headers";
  if (listing.hasComment) traits += ", comment";
  if (listing.locked) traits += ", locked";
  fprintf(out, "Archive: %s%s\n", name.c_str(), traits.c_str());
  fprintf(out, "%12s %12s %-7s %-19s %-6s %-3s %s\n", "Size", "Packed", "Method", "Modified", "Attr", "E S",
          "Name");
  uint64_t size = 0, packed = 0;
  for (const ListedEntry& e : listing.entries) {
    std::string flags = std::string(e.encrypted ? "*" : "-") + " " + (e.solid ? "s" : "-");
    std::string shown = shownName(e.folder ? e.name + "/" : e.name);
    if (e.firstVolume != e.lastVolume)
      shown += " (volumes " + std::to_string(e.firstVolume) + "-" + std::to_string(e.lastVolume) + ")";
    fprintf(out, "%12" PRIu64 " %12" PRIu64 " %-7s %-19s %-6s %-3s %s\n", e.size, e.packedSize,
            e.folder ? "" : methodName(e.method).c_str(), timeText(e.modified, ' ', false).c_str(),
            attributeText(e).c_str(), flags.c_str(), shown.c_str());
    size += e.size;
    packed += e.packedSize;
  }
  fprintf(out, "%12" PRIu64 " %12" PRIu64 " %zu entr%s\n", size, packed, listing.entries.size(),
          listing.entries.size() == 1 ? "y" : "ies");
}

void printListingJson(FILE* out, const std::string& name, const ArchiveListing& listing) {
  fprintf(out, "{\"archive\": %s, \"archive_offset\": %" PRIu32 ", \"volumes\": %d, \"solid\": %s,"
               " \"encrypted_headers\": %s, \"comment\": %s, \"locked\": %s,\n \"entries\": [\n",
          jsonString(name).c_str(), listing.archiveStart, listing.volumes, jsonBool(listing.solid),
          jsonBool(listing.encryptedHeaders), jsonBool(listing.hasComment), jsonBool(listing.locked));
  for (size_t i = 0; i < listing.entries.size(); i++)
    printEntryJson(out, listing.entries[i], i + 1 == listing.entries.size());
  fprintf(out, " ]}\n");
}

}  // namespace vokpack
