// The dialog-unit estimate of a text's width and the word wrap of a static control.
#include "TextFit.h"

#include <string.h>

#include <algorithm>

#include "TextForms.h"

namespace vokpack {

namespace {

constexpr int kLineHeight = 8;

bool isCombining(char32_t c) { return (c >= 0x300 && c < 0x370) || (c >= 0x591 && c <= 0x5C7); }

bool isDoubleWidth(char32_t c) {
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
         (c >= 0xFFE0 && c <= 0xFFE6) || c >= 0x20000;
}

int charUnits(char32_t c) {
  if (isCombining(c)) return 0;
  if (isDoubleWidth(c)) return 8;
  if (c < 0x80 && strchr(" il|jI'.,:;!()[]", static_cast<char>(c)) != nullptr) return 2;
  if (c < 0x80 && strchr("mwMW", static_cast<char>(c)) != nullptr) return 6;
  return 4;
}

// The characters as drawn: mnemonic marks dropped ("&&" is one "&"), surrogate pairs
// joined. Text that is not UTF-8 is measured byte by byte.
std::u32string drawnCharacters(const std::string& utf8) {
  const std::optional<std::u16string> wide = utf8ToUtf16(utf8);
  const std::u16string units = wide ? *wide : std::u16string(utf8.begin(), utf8.end());
  std::u32string out;
  for (size_t i = 0; i < units.size(); i++) {
    char32_t c = units[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < units.size()) c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00);
    if (c == '&' && i + 1 < units.size()) c = units[++i];
    out += c;
  }
  return out;
}

int edgesOf(ControlKind kind) {
  switch (kind) {
    case ControlKind::Button: return 2;
    case ControlKind::CheckBox: return 12;
    case ControlKind::GroupBox: return 8;
    default: return 0;
  }
}

// Greedy wrap as a static control does it: a line breaks at a space, at a line feed and
// around a double-width character. Sets the lines used and the widest line.
void wrap(const std::u32string& text, int lineWidth, int* lines, int* widest) {
  int x = 0, word = 0;
  *lines = 1;
  *widest = 0;
  auto place = [&](int w) {
    if (x > 0 && x + w > lineWidth) {
      ++*lines;
      x = 0;
    }
    x += w;
    *widest = std::max(*widest, x);
  };
  for (char32_t c : text) {
    if (c == '\n' || c == ' ' || isDoubleWidth(c)) {
      if (word > 0) place(word);
      word = 0;
    }
    if (c == '\n') {
      ++*lines;
      x = 0;
    } else if (c == ' ') {
      x += charUnits(c);
    } else if (isDoubleWidth(c)) {
      place(charUnits(c));
    } else {
      word += charUnits(c);
    }
  }
  if (word > 0) place(word);
}

}  // namespace

int textWidthUnits(const std::string& utf8) {
  int units = 0;
  for (char32_t c : drawnCharacters(utf8)) units += charUnits(c);
  return units;
}

TextFit fitText(const std::string& utf8, const ControlRoom& room, int widthPercent, int heightPercent) {
  TextFit fit;
  if (room.kind == ControlKind::Title || room.kind == ControlKind::Other) return fit;
  fit.measured = true;
  fit.available = room.width * widthPercent / 100;
  const int edges = edgesOf(room.kind);
  if (room.kind == ControlKind::Static) {
    fit.linesAvailable = std::max(1, room.height * heightPercent / 100 / kLineHeight);
    wrap(drawnCharacters(utf8), fit.available, &fit.linesNeeded, &fit.needed);
  } else {
    fit.needed = textWidthUnits(utf8) + edges;
  }
  fit.fits = fit.needed <= fit.available && fit.linesNeeded <= fit.linesAvailable;
  return fit;
}

int widthPercentNeeded(const std::string& utf8, const ControlRoom& room, int heightPercent) {
  for (int percent = 10; percent <= 1000; percent++)
    if (fitText(utf8, room, percent, heightPercent).fits) return percent;
  return 0;
}

}  // namespace vokpack
