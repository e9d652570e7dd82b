// Translated user-interface texts: the override block a packager places between the
// module and its archive, and the look-up that replaces an English text by its
// translation. Shared by both front ends; the dialog side (titles, control texts,
// scaling, right-to-left layout) lives with the dialogs.
//
// The block is untrusted input from the program file: it is read at most 64 KiB long,
// every look-up is bounded by the block's end and every copy by the output's capacity.
//
// Block format: a line starting with "***messages**", then lines of the form
//   KEY="replacement"
// where KEY is eight lowercase hex digits, the CRC-32 of a kind byte, a context and the
// English text. Lines end with CR, LF or both; \n \r \t \" \\ in the block are escapes.
#pragma once

#include "base/Types.h"

// What a text is: a string-table text, or a dialog title or control text (whose context
// is the dialog's resource name).
enum TextKind : char { kKindString = 's', kKindDialog = '$' };

struct TextOverrides {
  char* block = nullptr;  // decoded, zero-terminated; lines separated by form feeds
  int32_t length = 0;
  bool rightToLeft = false;  // dialogs get the right-to-left layout
};

// The one instance, empty until LoadTextOverrides finds a block.
TextOverrides& Overrides();

// Finds and reads the block in the program file; then takes the right-to-left decision of
// the "LTR" entry. A name without a folder is taken from the program's folder. Without a
// block (or with the archive signature in front of it) nothing is translated.
void LoadTextOverrides(const char* moduleFileName);

// Installs a block from memory: raw holds the bytes from the marker on (at most 64 KiB
// are taken, up to the first zero byte), decoded as the loader decodes the file's.
void SetTextOverrides(const char* raw, size_t size);
// Drops the block and the right-to-left switch.
void ClearTextOverrides();

// Decodes a raw block in place up to its first zero byte: the five escapes, and every CR
// or LF byte turned into a form feed. Returns the decoded length.
int32_t DecodeOverrideBlock(char* block);

// The key of a text: CRC-32 over the kind byte, the context (may be null) and the text.
uint32_t OverrideKey(char kind, const char* context, const char* text);

// Writes the replacement of text, or text itself when there is none, into out (which
// holds outSize bytes and may be text itself).
void TranslateText(const char* text, char* out, size_t outSize, const char* context, char kind);

// Both texts hold the same printf conversions in the same order ("%s", "%d", ...; "%%"
// is not one). A string-table text is a format: a translation that asks for other
// arguments than the English text would read arguments that were never passed.
bool SameConversions(const char* english, const char* translated);

// A dialog text (title or control text, "&" included as in the template) translated for
// a front end without the dialog: the mnemonic marks are dropped ("&&" gives "&").
const char* DialogText(const char* dialogName, const char* text, char* out, size_t outSize);

// Width and height factors in percent of a dialog's scale entry ("120*100").
struct DialogScale {
  int width = 100;
  int height = 100;
  bool applies() const { return width != 100 || height != 100; }
};
DialogScale DialogScaleOf(const char* dialogName);
// The leading decimal digits of both halves of "W*H"; none give 0. Without "*", 100 each.
DialogScale ParseDialogScale(const char* value);

// The "LTR" entry translates to exactly "RTL".
bool OverridesAskForRightToLeft();
