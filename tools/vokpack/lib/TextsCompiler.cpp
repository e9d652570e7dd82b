// Reads the translator's file line by line and writes the override block.
#include "TextsCompiler.h"

#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <map>
#include <set>

#include "CodePage.h"
#include "LanguageIds.h"
#include "TextFit.h"
#include "crypt/Crc32.h"

namespace vokpack {

namespace {

struct ModuleString {
  int id;
  const char* text;
};
struct ModuleDialogText {
  const char* dialog;
  const char* text;
  ControlRoom room;
};

const ModuleString kStrings[] = {
#define VOK_STRING(id, text) {id, text},
#define VOK_DIALOG(dialog, text, kind, width, height)
#include "ModuleTexts.inc"
#undef VOK_STRING
#undef VOK_DIALOG
};

const ModuleDialogText kDialogTexts[] = {
#define VOK_STRING(id, text)
#define VOK_DIALOG(dialog, text, kind, width, height) {dialog, text, {ControlKind::kind, width, height}},
#include "ModuleTexts.inc"
#undef VOK_STRING
#undef VOK_DIALOG
};

constexpr size_t kStringCapacity = 255;   // LoadText's buffers
constexpr size_t kDialogCapacity = 1023;  // dialog texts
constexpr char kStringsSection[] = "strings";

const char* englishOf(int id) {
  for (const ModuleString& s : kStrings)
    if (s.id == id) return s.text;
  return nullptr;
}

bool isModuleString(const std::string& text) {
  for (const ModuleString& s : kStrings)
    if (text == s.text) return true;
  return false;
}

bool isDialog(const std::string& name) {
  for (const ModuleDialogText& t : kDialogTexts)
    if (name == t.dialog) return true;
  return false;
}

const ModuleDialogText* dialogText(const std::string& dialog, const std::string& text) {
  for (const ModuleDialogText& t : kDialogTexts)
    if (dialog == t.dialog && text == t.text) return &t;
  return nullptr;
}

std::string trimmed(const std::string& s) {
  const size_t first = s.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

// The printf conversions of a format in order ("%%" is none); a translation of a string
// that is a format must ask for the same arguments.
std::vector<std::string> conversionsOf(const std::string& format) {
  std::vector<std::string> found;
  for (size_t at = format.find('%'); at != std::string::npos; at = format.find('%', at)) {
    if (at + 1 < format.size() && format[at + 1] == '%') {
      at += 2;
      continue;
    }
    size_t end = at + 1;
    while (end < format.size() && strchr("-+ #0123456789.lhIwL", format[end]) != nullptr) end++;
    if (end < format.size()) end++;
    found.push_back(format.substr(at, end - at));
    at = end;
  }
  return found;
}

// The block's own escaping of a value already in its code page. Every backslash byte is
// doubled, also the second byte of a double-byte character, which the module's
// byte-wise decoder would otherwise join with the next character.
std::string escapedValue(const std::string& value) {
  std::string out;
  for (char c : value) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default: out += c;
    }
  }
  return out;
}

class Compiler {
 public:
  explicit Compiler(TextsRequest& request) : request_(request) {}

  WriterError run(Bytes& block) {
    putText(block, "***messages***\r\n");
    size_t start = 0;
    const std::string& source = request_.source;
    if (source.compare(0, 3, "\xEF\xBB\xBF") == 0) start = 3;
    while (start <= source.size()) {
      size_t end = source.find('\n', start);
      if (end == std::string::npos) end = source.size();
      line_++;
      if (WriterError e = takeLine(trimmed(source.substr(start, end - start)))) return e;
      start = end + 1;
    }
    warnAboutTextsThatDoNotFit();
    if (rightToLeft_) putEntry('$', "LTR", "LTR", "RTL", kDialogCapacity);
    putText(block, out_);
    return {};
  }

 private:
  WriterError fail(const std::string& what) const {
    return WriterError::usage("texts line " + std::to_string(line_) + ": " + what);
  }
  void warn(const std::string& what) { warnAt(line_, what); }
  void warnAt(int line, const std::string& what) {
    request_.warnings.push_back("texts line " + std::to_string(line) + ": " + what);
  }

  WriterError takeLine(const std::string& line) {
    if (line.empty() || line[0] == '#' || line[0] == ';') return {};
    if (line[0] == '[') return takeSection(line);
    const size_t equals = quotedEnd(line);
    if (equals == std::string::npos || line[equals] != '=')
      return fail("expected LEFT = RIGHT, a [section], or a # comment");
    const std::string left = trimmed(line.substr(0, equals));
    const std::string right = trimmed(line.substr(equals + 1));
    if (section_.empty()) return takeSetting(left, right);
    if (section_ == kStringsSection) return takeString(left, right);
    return takeDialogText(left, right);
  }

  // Where the left side ends: past a quoted text, at the first "=" outside quotes.
  static size_t quotedEnd(const std::string& line) {
    bool quoted = false;
    for (size_t i = 0; i < line.size(); i++) {
      if (quoted && line[i] == '\\') {
        i++;
      } else if (line[i] == '"') {
        quoted = !quoted;
      } else if (!quoted && line[i] == '=') {
        return i;
      }
    }
    return std::string::npos;
  }

  WriterError takeSection(const std::string& line) {
    if (line.back() != ']') return fail("a section is written [NAME]");
    section_ = trimmed(line.substr(1, line.size() - 2));
    if (section_ == kStringsSection || isDialog(section_)) return {};
    return fail("no dialog named " + section_ + " (sections: [strings] and the dialog names)");
  }

  WriterError takeSetting(const std::string& name, const std::string& value) {
    if (name == "codepage") {
      codePage_ = atoi(value.c_str());
      if (value.find_first_not_of("0123456789") != std::string::npos || !knownCodePage(codePage_))
        return fail("unknown code page " + value);
      return {};
    }
    if (name == "direction") {
      if (value != "rtl" && value != "ltr") return fail("direction is rtl or ltr");
      rightToLeft_ = value == "rtl";
      return {};
    }
    if (name == "language") {
      const std::optional<uint16_t> id = languageIdOf(value);
      if (!id) return fail("unknown language " + value + " (a tag such as de or pt-BR, or a number such as 0x0407)");
      request_.language = *id;
      return {};
    }
    return fail("before the first section only codepage = N, direction = rtl|ltr and language = TAG may stand");
  }

  WriterError takeString(const std::string& left, const std::string& right) {
    std::string english, value;
    if (!left.empty() && left[0] == '"') {
      if (WriterError e = unquote(left, english)) return e;
      if (!isModuleString(english)) warn("\"" + english + "\" is not a text of the module's string table");
    } else {
      if (left.empty() || left.find_first_not_of("0123456789") != std::string::npos)
        return fail("a string is named by its id or its English text in quotes");
      const char* text = englishOf(atoi(left.c_str()));
      if (text == nullptr) return fail("the module has no string " + left);
      english = text;
    }
    if (WriterError e = unquote(right, value)) return e;
    if (conversionsOf(english) != conversionsOf(value))
      return fail("the translation must keep the English text's %-conversions, in order");
    putEntry('s', "", english, value, kStringCapacity);
    return {};
  }

  WriterError takeDialogText(const std::string& left, const std::string& right) {
    if (left == "scale") {
      unsigned width = 0, height = 0;
      char rest = 0;
      if (sscanf(right.c_str(), "%u*%u%c", &width, &height, &rest) != 2 || width < 10 || width > 1000 ||
          height < 10 || height > 1000)
        return fail("scale is WIDTH*HEIGHT in percent, each 10 to 1000");
      putEntry('$', section_, "", std::to_string(width) + "*" + std::to_string(height), kDialogCapacity);
      scales_.emplace(section_, Scale{static_cast<int>(width), static_cast<int>(height)});  // the first counts
      return {};
    }
    std::string english, value;
    if (WriterError e = unquote(left, english)) return e;
    if (WriterError e = unquote(right, value)) return e;
    const ModuleDialogText* known = dialogText(section_, english);
    if (known == nullptr) warn("\"" + english + "\" is not a text of " + section_);
    else placed_.push_back(PlacedText{known, value, line_});
    putEntry('$', section_, english, value, kDialogCapacity);
    return {};
  }

  WriterError unquote(const std::string& text, std::string& out) {
    if (text.size() < 2 || text.front() != '"' || text.back() != '"') return fail("texts are written in double quotes");
    out.clear();
    for (size_t i = 1; i + 1 < text.size(); i++) {
      char c = text[i];
      if (c == '\\') {
        if (i + 2 >= text.size()) return fail("a backslash ends the text");
        switch (text[++i]) {
          case 'n': c = '\n'; break;
          case 'r': c = '\r'; break;
          case 't': c = '\t'; break;
          case '"': c = '"'; break;
          case '\\': c = '\\'; break;
          default: return fail(std::string("unknown escape \\") + text[i] + " (\\n \\r \\t \\\" \\\\)");
        }
      } else if (c == '"') {
        return fail("a double quote inside a text is written \\\"");
      }
      out += c;
    }
    return {};
  }

  void putEntry(char kind, const std::string& context, const std::string& english, const std::string& value,
                size_t capacity) {
    const uint32_t key = textKey(kind, context, english);
    if (!keys_.insert(key).second) warn("a second translation of the same text; the module uses the first");
    std::string converted = value;
    if (codePage_ != 0 && !utf8ToCodePage(value, codePage_, converted))
      warn("\"" + value + "\" has characters code page " + std::to_string(codePage_) + " cannot hold; they show as ?");
    if (request_.forWindows && codePage_ == 0 && std::any_of(value.begin(), value.end(), [](char c) { return c & 0x80; }))
      warn("\"" + value + "\" is not plain ASCII and no codepage is named; Windows will show it garbled");
    if (!request_.forWindows) converted = value;  // the other systems take UTF-8
    if (converted.size() > capacity)
      warn("the translation is " + std::to_string(converted.size()) + " bytes; the module shows the first " +
           std::to_string(capacity));
    char keyText[9];
    snprintf(keyText, sizeof keyText, "%08x", static_cast<unsigned>(key));
    out_ += std::string(keyText) + "=\"" + escapedValue(converted) + "\"\r\n";
  }

  // Each translated dialog text against its control at the dialog's scale, which may be
  // set anywhere in the dialog's section: hence checked once the whole file is read.
  void warnAboutTextsThatDoNotFit() {
    for (const PlacedText& placed : placed_) {
      const ControlRoom& room = placed.control->room;
      const Scale scale = scaleOf(placed.control->dialog);
      const TextFit fit = fitText(placed.value, room, scale.width, scale.height);
      if (fit.fits) continue;
      std::string what = "\"" + placed.value + "\" will not fit its control at " + std::to_string(scale.width) + "*" +
                         std::to_string(scale.height) + ": ";
      if (fit.linesNeeded > fit.linesAvailable)
        what += "it takes about " + std::to_string(fit.linesNeeded) + " lines, the control shows " +
                std::to_string(fit.linesAvailable);
      else
        what += "it needs about " + std::to_string(fit.needed) + " dialog units, the control has " +
                std::to_string(fit.available);
      const int percent = widthPercentNeeded(placed.value, room, scale.height);
      if (percent != 0)
        what += " (a scale of " + std::to_string(percent) + "*" + std::to_string(scale.height) + " would do)";
      warnAt(placed.line, what);
    }
  }

  struct Scale {
    int width = 100, height = 100;
  };
  Scale scaleOf(const std::string& dialog) const {
    const auto found = scales_.find(dialog);
    return found == scales_.end() ? Scale() : found->second;
  }

  struct PlacedText {
    const ModuleDialogText* control;
    std::string value;  // UTF-8, as written
    int line;
  };

  TextsRequest& request_;
  std::vector<PlacedText> placed_;
  std::map<std::string, Scale> scales_;
  std::string section_;
  std::string out_;
  std::set<uint32_t> keys_;
  int codePage_ = 0;
  bool rightToLeft_ = false;
  int line_ = 0;
};

}  // namespace

uint32_t textKey(char kind, const std::string& context, const std::string& english) {
  uint32_t crc = UpdateCrc(0xFFFFFFFFu, &kind, 1);
  crc = UpdateCrc(crc, context.data(), context.size());
  return ~UpdateCrc(crc, english.data(), english.size());
}

WriterError compileTexts(TextsRequest& request, Bytes& block) {
  block.clear();
  return Compiler(request).run(block);
}

}  // namespace vokpack
