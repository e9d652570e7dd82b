// HTML made readable as plain text (the header says what survives of it).
#include "ui/HtmlToPlainText.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "platform/Platform.h"
#include "ui/HtmlMarkup.h"

namespace {

constexpr size_t kEntityReach = 19;  // an entity's ";" lies within this many characters
constexpr size_t kTagNameSize = 12;
constexpr size_t kLinkSize = 512;  // a longer address is not shown

char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHexDigit(char c) { return isDigit(c) || (lowerAscii(c) >= 'a' && lowerAscii(c) <= 'f'); }

// prefix is lower case; the comparison stops at the end of text.
bool startsWithNoCase(const char* text, const char* prefix) {
  for (; *prefix; ++text, ++prefix)
    if (*text == 0 || lowerAscii(*text) != *prefix) return false;
  return true;
}

const char* findNoCase(const char* text, const char* needle) {
  for (; *text; ++text)
    if (startsWithNoCase(text, needle)) return text;
  return nullptr;
}

// The result under construction. Nothing the conversion emits for a piece of input is
// longer than that piece plus one byte, and the buffer holds twice the input: every
// write is still checked.
class PlainWriter {
 public:
  PlainWriter(char* out, size_t capacity, bool marks) : out_(out), capacity_(capacity), marks_(marks) {}

  void put(char c) {
    if (used_ + 1 < capacity_) out_[used_++] = c;
  }
  void put(const char* text) {
    for (; *text; ++text) put(*text);
  }
  // The last byte that is not a bold mark, 0 when there is none.
  char lastShown() const {
    for (size_t i = used_; i > 0; --i)
      if (out_[i - 1] != kBoldOn && out_[i - 1] != kBoldOff) return out_[i - 1];
    return 0;
  }
  bool atLineStart() const { return lastShown() == 0 || lastShown() == '\n'; }
  void lineBreaks(int count) {
    while (used_ > 0 && out_[used_ - 1] == ' ') --used_;
    for (int i = 0; i < count; ++i) put("\r\n");
  }
  void startLine() {
    if (!atLineStart()) lineBreaks(1);
  }
  void bold(bool on) {
    if (on && boldDepth_++ == 0 && marks_) put(kBoldOn);
    if (!on && boldDepth_ > 0 && --boldDepth_ == 0 && marks_) put(kBoldOff);
  }
  char* finish() {
    if (boldDepth_ > 0 && marks_) put(kBoldOff);
    out_[used_] = 0;
    return out_;
  }
  // A link's address is shown after its text, "text (address)", unless the text is the
  // address itself.
  void openLink(const char* address, size_t length) {
    link_[0] = 0;
    if (length >= kLinkSize) return;
    memcpy(link_, address, length);
    link_[length] = 0;
    linkStart_ = used_;
  }
  void closeLink() {
    if (link_[0] == 0) return;
    const size_t shown = used_ - linkStart_;
    if (!(shown == strlen(link_) && memcmp(out_ + linkStart_, link_, shown) == 0)) {
      put(" (");
      put(link_);
      put(")");
    }
    link_[0] = 0;
  }

 private:
  char* out_;
  size_t capacity_;
  bool marks_;
  size_t used_ = 0;
  int boldDepth_ = 0;
  char link_[kLinkSize] = {};
  size_t linkStart_ = 0;
};

struct TagName {
  char name[kTagNameSize] = {};
  bool closing = false;
};

// The lower-case name of the tag at "<" (empty when no letter follows).
TagName readTagName(const char* tag) {
  TagName tagName;
  const char* p = tag + 1;
  if (*p == '/') {
    tagName.closing = true;
    ++p;
  }
  for (size_t i = 0; i + 1 < kTagNameSize && (isAsciiLetter(*p) || isDigit(*p)); ++i, ++p)
    tagName.name[i] = lowerAscii(*p);
  return tagName;
}

bool isHeading(const char* name) { return name[0] == 'h' && name[1] >= '1' && name[1] <= '6' && name[2] == 0; }
bool is(const char* name, const char* wanted) { return strcmp(name, wanted) == 0; }

// Writes what a tag stands for.
void renderTag(const TagName& tag, PlainWriter& out) {
  const char* name = tag.name;
  if (is(name, "br")) {
    if (!tag.closing) out.lineBreaks(1);
  } else if (is(name, "p")) {
    if (tag.closing) out.lineBreaks(2); else out.startLine();
  } else if (isHeading(name)) {
    if (tag.closing) {
      out.bold(false);
      out.lineBreaks(2);
    } else {
      out.startLine();
      out.bold(true);
    }
  } else if (is(name, "b") || is(name, "strong")) {
    out.bold(!tag.closing);
  } else if (is(name, "li")) {
    if (!tag.closing) {
      out.startLine();
      out.put("- ");
    }
  } else if (is(name, "ul") || is(name, "ol") || is(name, "div")) {
    out.startLine();
  }
}

// The address of an "a" tag's href attribute (quoted or not) worth showing: not a jump
// within the text or a script; "mailto:" is left out. Length 0 when there is none.
const char* linkAddress(const char* tag, const char* close, size_t* length) {
  *length = 0;
  for (const char* p = tag; p + 5 < close; ++p) {
    if (!startsWithNoCase(p, "href") || isAsciiLetter(p[-1])) continue;
    const char* v = p + 4;
    while (v < close && *v == ' ') ++v;
    if (v >= close || *v != '=') continue;
    ++v;
    while (v < close && *v == ' ') ++v;
    const char quote = (*v == '"' || *v == '\'') ? *v++ : 0;
    const char* end = v;
    while (end < close && (quote ? *end != quote : *end != ' ')) ++end;
    if (startsWithNoCase(v, "mailto:")) v += 7;
    if (end <= v || *v == '#' || startsWithNoCase(v, "javascript:")) return nullptr;
    *length = static_cast<size_t>(end - v);
    return v;
  }
  return nullptr;
}

// Renders the tag at "<" and returns the position after it. Style and script blocks are
// skipped with their content.
const char* consumeTag(const char* tag, PlainWriter& out) {
  const TagName tagName = readTagName(tag);
  if (!tagName.closing && (is(tagName.name, "style") || is(tagName.name, "script"))) {
    const char* end = findNoCase(tag + 1, is(tagName.name, "style") ? "</style>" : "</script>");
    return end ? strchr(end, '>') + 1 : tag + strlen(tag);
  }
  renderTag(tagName, out);
  const char* close = strchr(tag, '>');
  if (close != nullptr && is(tagName.name, "a")) {
    size_t length = 0;
    const char* address = tagName.closing ? nullptr : linkAddress(tag, close, &length);
    if (tagName.closing)
      out.closeLink();
    else
      out.openLink(address ? address : "", length);
  }
  return close ? close + 1 : tag + strlen(tag);
}

// Named entities beyond the markup's own: the character, and what to show where the
// system's code page lacks it.
struct NamedEntity {
  const char* name;  // with its ";"
  uint16_t code;
  const char* fallback;
};

const NamedEntity kEntities[] = {
    {"amp;", '&', "&"},        {"lt;", '<', "<"},         {"gt;", '>', ">"},
    {"quot;", '"', "\""},      {"apos;", '\'', "'"},      {"nbsp;", ' ', " "},
    {"mdash;", 0x2014, "--"},  {"ndash;", 0x2013, "-"},   {"copy;", 0xA9, "(c)"},
    {"reg;", 0xAE, "(R)"},     {"trade;", 0x2122, "(TM)"}, {"hellip;", 0x2026, "..."},
    {"laquo;", 0xAB, "<<"},    {"raquo;", 0xBB, ">>"},    {"lsquo;", 0x2018, "'"},
    {"rsquo;", 0x2019, "'"},   {"ldquo;", 0x201C, "\""},  {"rdquo;", 0x201D, "\""},
    {"bdquo;", 0x201E, "\""},  {"bull;", 0x2022, "*"},    {"middot;", 0xB7, "."},
    {"euro;", 0x20AC, "EUR"},  {"pound;", 0xA3, "GBP"},   {"yen;", 0xA5, "JPY"},
    {"deg;", 0xB0, " deg"},    {"sect;", 0xA7, "S"},      {"para;", 0xB6, "P"},
    {"times;", 0xD7, "x"},     {"shy;", 0xAD, ""},        {"auml;", 0xE4, "ae"},
    {"ouml;", 0xF6, "oe"},     {"uuml;", 0xFC, "ue"},     {"Auml;", 0xC4, "Ae"},
    {"Ouml;", 0xD6, "Oe"},     {"Uuml;", 0xDC, "Ue"},     {"szlig;", 0xDF, "ss"},
    {"eacute;", 0xE9, "e"},    {"egrave;", 0xE8, "e"},    {"agrave;", 0xE0, "a"},
    {"ccedil;", 0xE7, "c"},    {"aring;", 0xE5, "a"},     {"oslash;", 0xF8, "o"},
};

// The character in the system's code page (UTF-8 on POSIX systems), or fallback where
// the code page lacks it. shown holds at least 8 bytes.
void characterOf(uint32_t code, const char* fallback, char* shown) {
  shown[0] = 0;
  if (code < 0x80) {
    if (code >= 0x20 && code < 0x7F) shown[0] = static_cast<char>(code), shown[1] = 0;
    return;
  }
  const wchar16 wide[2] = {static_cast<wchar16>(code), 0};
  if (code <= 0xFFFF && (code < 0xD800 || code > 0xDFFF) && plat::wideToAnsi(wide, shown, 8) &&
      strcmp(shown, "?") != 0)
    return;
  strcpy(shown, fallback);
}

// An entity at "&": a letter and more letters and digits, or "#" and decimal digits, or "#x" and
// hex digits, then ";", all within reach. Returns its end (the ";") or null; shown (8
// bytes) receives what it stands for, empty for an unknown name.
const char* parseEntity(const char* amp, char* shown) {
  const char* p = amp + 1;
  const char* end = nullptr;
  unsigned long code = 0;
  const bool numeric = *p == '#';
  if (numeric) {
    const bool hex = p[1] == 'x' || p[1] == 'X';
    p += hex ? 2 : 1;
    const char* digits = p;
    for (; hex ? isHexDigit(*p) : isDigit(*p); ++p)
      if (code < 0x110000) code = code * (hex ? 16 : 10) + (isDigit(*p) ? *p - '0' : lowerAscii(*p) - 'a' + 10);
    if (p == digits) return nullptr;
  } else {
    if (!isAsciiLetter(*p)) return nullptr;
    while (isAsciiLetter(*p) || isDigit(*p)) ++p;
  }
  if (*p != ';' || static_cast<size_t>(p - amp) > kEntityReach) return nullptr;
  end = p;
  shown[0] = 0;
  if (numeric) {
    if (code == 0xA0)
      strcpy(shown, " ");
    else if (code < 0x110000)
      characterOf(static_cast<uint32_t>(code), "?", shown);
    return end;
  }
  for (const NamedEntity& entity : kEntities)
    if (strncmp(amp + 1, entity.name, strlen(entity.name)) == 0) characterOf(entity.code, entity.fallback, shown);
  return end;
}

bool isHtmlSpace(char c) { return c == ' ' || c == '\r' || c == '\n' || c == '\t'; }

// Runs of blanks collapse and no line starts with one.
void putBlank(PlainWriter& out, bool isHtml) {
  if (isHtml && out.atLineStart()) return;
  if (out.lastShown() != ' ') out.put(' ');
}

char* convert(const char* html, bool marks) {
  const size_t length = strlen(html);
  if (length > (SIZE_MAX - 16) / 2) return nullptr;
  const size_t capacity = 2 * length + 16;
  char* buffer = static_cast<char*>(malloc(capacity));
  if (buffer == nullptr) return nullptr;
  PlainWriter out(buffer, capacity, marks);
  const bool isHtml = LooksLikeHtml(html);
  const char* p = html;
  while (*p) {
    const char c = *p;
    if (c == '<') {
      p = consumeTag(p, out);
      continue;
    }
    ++p;
    if (isHtml && c == '&') {
      char shown[8];
      if (const char* end = parseEntity(p - 1, shown)) {
        p = end + 1;
        if (strcmp(shown, " ") == 0)
          putBlank(out, isHtml);
        else
          out.put(shown);
        continue;
      }
    }
    if (isHtml && isHtmlSpace(c))
      putBlank(out, isHtml);
    else
      out.put(c == kBoldOn || c == kBoldOff ? '?' : c);
  }
  return out.finish();
}

// Plain text is shown as written: its line breaks and blanks stay (the browser would
// join its lines and keep its blank runs).
char* displayText(const char* text, bool marks) { return convert(text, marks); }

}  // namespace

char* HtmlToPlainText(const char* html) { return convert(html, false); }
char* HtmlToMarkedText(const char* html) { return convert(html, true); }
char* DisplayTextOf(const char* text) { return displayText(text, false); }
char* MarkedDisplayTextOf(const char* text) { return displayText(text, true); }
