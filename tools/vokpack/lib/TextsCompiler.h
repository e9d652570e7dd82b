// The translator's file, turned into the module's text-override block.
//
// The file is UTF-8 text written by hand:
//
//   # German texts
//   codepage = 1252              the Windows code page the texts are meant for
//   direction = rtl              right-to-left dialogs (default ltr)
//   language = de                the language, for the installer's version information
//
//   [strings]                    the string table
//   125 = "Schließen"            by id ...
//   "Error" = "Fehler"           ... or by its English text
//
//   [STARTDLG]                   a dialog, by its resource name
//   "Install" = "Installieren"   title and control texts, "&" included
//   scale = 120*100              width and height in percent
//
// Quoted texts take the escapes \n \r \t \" and \\. Each entry becomes a line
// KEY="value" whose key is the CRC-32 of the kind ("s" or "$"), the context (the dialog's
// name) and the English text; the value is written in the code page (for a Windows
// module) with the block's escapes.
#pragma once

#include <string>
#include <vector>

#include "Bytes.h"
#include "WriterError.h"

namespace vokpack {

struct TextsRequest {
  std::string source;              // the translator's file
  bool forWindows = true;          // convert the values to the code page
  std::vector<std::string> warnings;  // filled: lines that will not work as meant
  uint16_t language = 0;              // filled: the language named (a LANGID), 0 when none
};

// The block as the module reads it: marker line and entries, without the ending zero.
// Errors name the line; texts the module does not have, duplicates, texts cut by the
// module, characters the code page lacks and dialog texts that will not fit their
// controls at the dialog's scale (estimated in dialog units: TextFit.h) are warnings.
WriterError compileTexts(TextsRequest& request, Bytes& block);

// The override key of a text, as the module computes it.
uint32_t textKey(char kind, const std::string& context, const std::string& english);

}  // namespace vokpack
