// The tags of the languages installers are commonly translated into; any other language
// is given by its number.
#include "LanguageIds.h"

#include <stdint.h>
#include <stdlib.h>
#include <strings.h>

namespace vokpack {

namespace {

struct Language {
  const char* tag;
  uint16_t id;
};

const Language kLanguages[] = {
    {"ar", 0x0401},    {"bg", 0x0402},    {"ca", 0x0403},    {"zh-TW", 0x0404}, {"cs", 0x0405},
    {"da", 0x0406},    {"de", 0x0407},    {"el", 0x0408},    {"en", 0x0409},    {"es", 0x0C0A},
    {"fi", 0x040B},    {"fr", 0x040C},    {"he", 0x040D},    {"hu", 0x040E},    {"it", 0x0410},
    {"ja", 0x0411},    {"ko", 0x0412},    {"nl", 0x0413},    {"nb", 0x0414},    {"pl", 0x0415},
    {"pt-BR", 0x0416}, {"ro", 0x0418},    {"ru", 0x0419},    {"hr", 0x041A},    {"sk", 0x041B},
    {"sv", 0x041D},    {"th", 0x041E},    {"tr", 0x041F},    {"uk", 0x0422},    {"sl", 0x0424},
    {"et", 0x0425},    {"lv", 0x0426},    {"lt", 0x0427},    {"vi", 0x042A},    {"zh-CN", 0x0804},
    {"en-GB", 0x0809}, {"pt", 0x0816},    {"sr", 0x081A},
};

}  // namespace

std::optional<uint16_t> languageIdOf(const std::string& tag) {
  for (const Language& l : kLanguages)
    if (strcasecmp(l.tag, tag.c_str()) == 0) return l.id;
  if (tag.size() > 2 && tag[0] == '0' && (tag[1] == 'x' || tag[1] == 'X') && tag.size() <= 6) {
    char* end = nullptr;
    const unsigned long id = strtoul(tag.c_str() + 2, &end, 16);
    if (*end == 0 && id > 0 && id <= 0xFFFF) return uint16_t(id);
  }
  return std::nullopt;
}

}  // namespace vokpack
