// Whether a translated dialog text will show whole in its control, estimated from dialog
// units: the room is the control's size in the template times the dialog's scale, the
// need is the text's estimated width in the dialog font.
//
// The estimate, in horizontal dialog units (a quarter of the font's average character
// width, so the average Latin letter is 4):
//   2  space, i l j I ' . , : ; ! | ( ) [ ]     narrow glyphs
//   6  m w M W                                  wide Latin letters
//   8  double-width characters: CJK ideographs, kana, Hangul, full-width forms
//   0  combining marks (accents, Hebrew points)
//   4  everything else
// An "&" that marks a mnemonic is not drawn ("&&" draws one "&"). A push button loses 2
// units to its 3-D edges, a check box or radio button 12 to its box and gap, a group box 8
// to its frame. A static control wraps at spaces and between double-width characters, on
// lines 8 units high; a button or check box has one line. Titles are not measured: the
// caption's font and the room left by the system's buttons are not the dialog's.
//
// Calibrated on what the dialogs show: every English text fits its control (the longest,
// "Installation progress", with 10 units to spare), and of the Japanese replace prompt's
// 50-unit buttons "すべてはい(&A)" (50) shows whole while "すべていいえ(&L)" (58) is cut
// until the dialog is 120 % wide. The estimate is meant to err towards a warning: a real
// glyph may be narrower than its class, rarely wider.
#pragma once

#include <string>

namespace vokpack {

enum class ControlKind { Title, Static, Button, CheckBox, GroupBox, Other };

struct ControlRoom {
  ControlKind kind;
  int width;   // dialog units, as the template gives them
  int height;
};

// Estimated width of a text (UTF-8) on one line, mnemonic marks left out.
int textWidthUnits(const std::string& utf8);

struct TextFit {
  bool measured = false;  // false for titles and controls without text of their own
  bool fits = true;
  int needed = 0;         // the widest line, the control's edges included
  int available = 0;      // the control's width at the scale
  int linesNeeded = 1;    // a static's lines after wrapping at the available width
  int linesAvailable = 1;
};

// How the text fits the control when the dialog is scaled by the percentages.
TextFit fitText(const std::string& utf8, const ControlRoom& room, int widthPercent, int heightPercent);

// The smallest width percentage (up to 1000) at which the text fits, or 0 when none does.
int widthPercentNeeded(const std::string& utf8, const ControlRoom& room, int heightPercent);

}  // namespace vokpack
